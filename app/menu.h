// The menu tree: one-line menus shown on the message line (row rows - 1), each built from a
// comma list of item names. Every item is chosen by typing its capital letter; an item either
// runs a command entry (app/commands.h) or opens another menu. ESC climbs one level.
//
// A Menu owns its two texts and its list of items. A SubmenuItem only points at its submenu:
// the seven menus are members of the application (app/application.h), built once by
// BuildMenus from the command table (app/commands.h) and released at shutdown. Texts and
// items come from the one allocation path (base/memory.h), so a menu that cannot be built
// fails softly.
#pragma once

#include <cstddef>
#include <string_view>

#include "app/commands.h"
#include "base/memory.h"

namespace quorex {

struct Application;
class Menu;

// One item of a menu's list; the menu owns it (and, through `next`, the rest of the list).
class MenuItem {
 public:
  MenuItem() = default;
  virtual ~MenuItem() = default;
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  // Carries out the item on `app` and sets nextMenu to the menu the menu loop shows next
  // (null: leave the menu system).
  virtual void Execute(Application& app, Menu*& nextMenu) = 0;

  Owned<MenuItem> next;  // the following item; null at the end of the list
};

// An item that runs a command entry.
class CommandItem : public MenuItem {
 public:
  explicit CommandItem(const Command& command) : command(&command) {}
  // Clears the message line (colour 25), runs the command and ends the run of the menus
  // (nextMenu := null).
  void Execute(Application& app, Menu*& nextMenu) override;

  const Command* command;  // a row of the command table (or a test's), with a procedure
};

// An item that opens another menu.
class SubmenuItem : public MenuItem {
 public:
  explicit SubmenuItem(Menu& submenu) : submenu(&submenu) {}
  // nextMenu := submenu.
  void Execute(Application& app, Menu*& nextMenu) override;

  Menu* submenu;  // not owned
};

class Menu {
 public:
  Menu() = default;
  // Releases what Init built (Done).
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // Copies itemText (at most 255 characters; a longer text is cut) and builds hotKeys, every
  // upper-case letter A-Z of the text in order; the item list starts empty. A menu built
  // before is released first. False when memory for either text runs out: the menu is then
  // left empty (no texts, no items) and whatever was allocated is released.
  bool Init(std::string_view itemText, Menu* parent);
  // Releases both texts and every item; the menu is then empty, as before Init.
  void Done();

  // Appends an item that runs `command` (which has a procedure); false (the list unchanged) when
  // memory runs out.
  bool AddCommand(const Command& command);
  // Appends an item that opens `submenu`; false (the list unchanged) when memory runs out.
  bool AddSubmenu(Menu& submenu);

  // Runs this menu, its submenus and at most one command, on `app`. The menu shown is drawn on the
  // message line (capitals in colour 24, everything else in colour 25); keys are read upper-
  // cased: a hot key executes its item (when the list has one at that place), ESC shows the
  // parent menu, any other key is ignored. Returns, with the message line cleared in colour
  // 25, after a command has finished or after ESC in the menu Run was called on (or when the
  // menu shown has no parent). A menu that was never built returns at once.
  void Run(Application& app);

  // The comma list as shown, and its capitals in order (empty before Init).
  std::string_view itemText() const { return {itemText_.get(), itemLength_}; }
  std::string_view hotKeys() const { return {hotKeys_.get(), hotLength_}; }
  Menu* parent() const { return parent_; }
  MenuItem* firstItem() const { return firstItem_.get(); }
  MenuItem* lastItem() const { return lastItem_; }
  // The k-th item of the list (from 1), or null when the list is shorter.
  MenuItem* Item(std::size_t k) const;

 private:
  struct ReleaseText {
    void operator()(char* text) const noexcept { Release(text); }
  };
  using Text = std::unique_ptr<char, ReleaseText>;

  // Appends an item made by New; false (nothing appended) for null.
  bool Append(MenuItem* item);
  // Draws the menu on the message line.
  void Draw() const;

  Text itemText_;
  std::size_t itemLength_ = 0;
  Text hotKeys_;
  std::size_t hotLength_ = 0;
  Owned<MenuItem> firstItem_;
  MenuItem* lastItem_ = nullptr;
  Menu* parent_ = nullptr;
};

// Builds the seven menus of `app` from the command table: each menu's item text is the labels
// of its rows joined with ", " (a text the screen shows byte for byte), its parent the menu
// whose row opens it. A row shown only WithScreenLines is left out when the screen's adapter
// class is below 2. A menu or item that cannot be made for lack of memory is missing ("Out of
// memory" was shown); the others are built all the same. Menus built before are rebuilt.
void BuildMenus(Application& app);

// Releases the seven menus of `app`, in the order main, Spreadsheet, Open, Block, Column, Row,
// Options.
void DestroyMenus(Application& app);

// F10 and "/" in the main loop: runs the main menu.
void RunMainMenu(Application& app);

}  // namespace quorex
