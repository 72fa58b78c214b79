// The command table: every action that a key of the main loop or a menu item can start, as
// one row of data. From it are built the seven menus (their item texts, joined with ", ", and
// so their hot keys, and the submenu tree), the main loop's key table and the index of the
// help file's pages; nothing else lists commands. A command is a procedure that works on the
// application it is handed (normally on its current sheet).
//
// To add a command: write its procedure (void(Application&)), append one row to the table in
// app/commands.cc after the last row of its menu (it becomes that menu's last item: its label
// has one capital, not yet used in that menu), give it a key the table does not use yet if it
// has one, and describe it on the help page the row names (app/QUOREX.HLP).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/keys.h"

namespace quorex {

struct Application;

using CommandProc = void (*)(Application& app);

// The menus of the menu tree. The order is the one they are built and released in.
enum class MenuId : uint8_t {
  None,  // no menu: the row is a key of the main loop only
  Main,
  Spreadsheet,
  Open,
  Block,
  Column,
  Row,
  Options,
};
// The number of menus (the values after None); a new menu is appended after the last.
inline constexpr std::size_t MenuCount = 7;

// The index of a menu other than None among the MenuCount menus (Main is 0).
constexpr std::size_t MenuIndex(MenuId menu) { return static_cast<std::size_t>(menu) - 1; }

// When a menu item is part of its menu.
enum class Shown : uint8_t {
  Always,
  WithScreenLines,  // only where the screen can change its number of lines (adapter 2 or more)
};

// One row of the command table.
struct Command {
  const char* name;               // unique: the menu path or the key's action, for tests
  MenuId menu = MenuId::None;     // the menu that has it as an item
  const char* label = nullptr;    // its item text there; its one capital selects it
  MenuId opens = MenuId::None;    // a submenu item: the menu it opens (and no procedure)
  std::array<KeyCode, 2> keys{};  // the main loop's keys that run it (0: none)
  CommandProc proc = nullptr;     // what it does; null only for a submenu item
  uint8_t helpPage = 0;           // the help file's page that describes it
  Shown shown = Shown::Always;
};

// The whole table, in order: within each menu, its items in hot-key order.
std::span<const Command> CommandTable();

// The row named `name`, or null.
const Command* FindCommand(std::string_view name);

// The first row that key runs, or null (then a character 20h-7Eh starts a cell entry, and
// every other key is ignored).
const Command* CommandForKey(KeyCode key);

// Runs a command's procedure on `app`.
inline void RunCommand(const Command& command, Application& app) { command.proc(app); }

}  // namespace quorex
