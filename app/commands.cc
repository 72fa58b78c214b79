// The command table. Its rows are grouped by menu, each menu's items in the order of their
// capitals in the menu text; the rows without a menu are keys of the main loop only. The
// help pages are those of app/QUOREX.HLP.
#include "app/commands.h"

#include "app/application.h"
#include "app/block_chart.h"
#include "app/block_commands.h"
#include "app/cell_commands.h"
#include "app/clipboard_commands.h"
#include "app/column_row_commands.h"
#include "app/cursor_moves.h"
#include "app/file_commands.h"
#include "app/find_command.h"
#include "app/format_commands.h"
#include "app/help.h"
#include "app/menu.h"
#include "app/mouse_commands.h"
#include "app/option_commands.h"
#include "app/print_command.h"
#include "app/sheet_windows.h"
#include "app/sort_command.h"
#include "app/undo_commands.h"

namespace quorex {
namespace {

// F1: the help, then the screen as it was.
void HelpKey(Application& app) {
  // The order matters: the redraw has to follow the help, since it is what brings the sheet's
  // screen back once the help is done.
  ShowHelp(app);
  app.RedrawScreen();
}

// Raises a flag and returns, without a question and without closing a window here. Esc and the
// main menu's Quit have procedures of their own, so a change to this one affects Alt-X alone.
void QuitAtOnce(Application& app) { app.quitRequested = true; }

using M = MenuId;

// The table, as the menus show their items and the main loop's keys run them. One row to a
// command, kept compact by hand.
// clang-format off
const Command table[] = {
    // The main menu.
    {.name = "Spreadsheet", .menu = M::Main, .label = "Spreadsheet", .opens = M::Spreadsheet,
     .helpPage = 11},
    {.name = "Block", .menu = M::Main, .label = "Block", .opens = M::Block, .helpPage = 7},
    {.name = "Column", .menu = M::Main, .label = "Column", .opens = M::Column, .helpPage = 8},
    {.name = "Row", .menu = M::Main, .label = "Row", .opens = M::Row, .helpPage = 8},
    {.name = "Format", .menu = M::Main, .label = "Format", .proc = FormatCurrentCell,
     .helpPage = 6},
    {.name = "Goto", .menu = M::Main, .label = "Goto", .keys = {Key::F5}, .proc = GotoCell,
     .helpPage = 2},
    {.name = "Edit", .menu = M::Main, .label = "Edit", .proc = EditCell, .helpPage = 3},
    {.name = "Options", .menu = M::Main, .label = "Options", .opens = M::Options, .helpPage = 11},
    {.name = "Quit", .menu = M::Main, .label = "Quit", .proc = Quit, .helpPage = 13},

    // Spreadsheet.
    {.name = "Spreadsheet Load", .menu = M::Spreadsheet, .label = "Load", .keys = {Key::F3},
     .proc = LoadFile, .helpPage = 9},
    {.name = "Spreadsheet Save", .menu = M::Spreadsheet, .label = "Save", .keys = {Key::F2},
     .proc = SaveFile, .helpPage = 9},
    {.name = "Spreadsheet Zap", .menu = M::Spreadsheet, .label = "Zap", .proc = ZapSheet,
     .helpPage = 9},
    {.name = "Spreadsheet Write", .menu = M::Spreadsheet, .label = "Write", .keys = {Key::AltF2},
     .proc = WriteFile, .helpPage = 9},
    {.name = "Spreadsheet Open", .menu = M::Spreadsheet, .label = "Open", .opens = M::Open,
     .helpPage = 13},
    {.name = "Spreadsheet Close", .menu = M::Spreadsheet, .label = "Close",
     .proc = CloseFromMenu, .helpPage = 13},
    {.name = "Spreadsheet Next", .menu = M::Spreadsheet, .label = "Next", .keys = {Key::F6},
     .proc = NextSheet, .helpPage = 13},
    {.name = "Spreadsheet Print", .menu = M::Spreadsheet, .label = "Print",
     .proc = PrintCurrentSheet, .helpPage = 10},

    // Spreadsheet Open.
    {.name = "Open Load", .menu = M::Open, .label = "Load", .keys = {Key::AltF3},
     .proc = OpenLoad, .helpPage = 9},
    {.name = "Open New", .menu = M::Open, .label = "New", .proc = OpenNew, .helpPage = 11},

    // Block.
    {.name = "Block Copy", .menu = M::Block, .label = "Copy", .proc = CopyBlock, .helpPage = 7},
    {.name = "Block Delete", .menu = M::Block, .label = "Delete", .proc = DeleteMarkedBlock,
     .helpPage = 7},
    {.name = "Block Format", .menu = M::Block, .label = "Format", .proc = FormatBlock,
     .helpPage = 7},
    {.name = "Block Restore default format", .menu = M::Block,
     .label = "Restore default format", .proc = RestoreBlockFormat, .helpPage = 7},
    {.name = "Block Sort", .menu = M::Block, .label = "Sort", .proc = SortMarkedBlock,
     .helpPage = 15},
    {.name = "Block Graph", .menu = M::Block, .label = "Graph", .proc = ShowBlockChart,
     .helpPage = 19},

    // Column.
    {.name = "Column Insert", .menu = M::Column, .label = "Insert", .proc = InsertColumnCommand,
     .helpPage = 8},
    {.name = "Column Delete", .menu = M::Column, .label = "Delete", .proc = DeleteColumnCommand,
     .helpPage = 8},
    {.name = "Column Width", .menu = M::Column, .label = "Width", .proc = ChangeWidthCommand,
     .helpPage = 8},

    // Row.
    {.name = "Row Insert", .menu = M::Row, .label = "Insert", .proc = InsertRowCommand,
     .helpPage = 8},
    {.name = "Row Delete", .menu = M::Row, .label = "Delete", .proc = DeleteRowCommand,
     .helpPage = 8},

    // Options.
    {.name = "Options Screen lines", .menu = M::Options, .label = "Screen lines",
     .proc = ScreenLines, .helpPage = 11, .shown = Shown::WithScreenLines},
    {.name = "Options Recalc", .menu = M::Options, .label = "Recalc", .keys = {Key::F9},
     .proc = RecalcSheet, .helpPage = 12},
    {.name = "Options Formula display", .menu = M::Options, .label = "Formula display",
     .keys = {Key::F7}, .proc = FormulaDisplay, .helpPage = 12},
    {.name = "Options Autocalc", .menu = M::Options, .label = "Autocalc", .keys = {Key::F8},
     .proc = ToggleAutocalc, .helpPage = 12},

    // Keys of the main loop only.
    {.name = "Help", .keys = {Key::F1}, .proc = HelpKey, .helpPage = 12},
    {.name = "Close", .keys = {Key::F4}, .proc = CloseSheet, .helpPage = 13},
    {.name = "Menu", .keys = {Key::F10, '/'}, .proc = RunMainMenu, .helpPage = 11},
    {.name = "Quit at once", .keys = {Key::AltX}, .proc = QuitAtOnce, .helpPage = 13},
    {.name = "Quit question", .keys = {Key::Esc}, .proc = AskQuit, .helpPage = 13},
    {.name = "Mark block", .keys = {Key::Ins}, .proc = ToggleBlockMark, .helpPage = 2},
    {.name = "Delete cell", .keys = {Key::Del}, .proc = DeleteCurrentCell, .helpPage = 3},
    {.name = "Home", .keys = {Key::Home}, .proc = MoveHome, .helpPage = 2},
    {.name = "End", .keys = {Key::End}, .proc = MoveEnd, .helpPage = 2},
    {.name = "Up", .keys = {Key::Up}, .proc = MoveUp, .helpPage = 2},
    {.name = "Down", .keys = {Key::Down}, .proc = MoveDown, .helpPage = 2},
    {.name = "Left", .keys = {Key::Left}, .proc = MoveLeft, .helpPage = 2},
    {.name = "Tab left", .keys = {Key::ShiftTab}, .proc = TabLeft, .helpPage = 2},
    {.name = "Right", .keys = {Key::Right}, .proc = MoveRight, .helpPage = 2},
    {.name = "Tab right", .keys = {Key::Tab}, .proc = TabRight, .helpPage = 2},
    {.name = "Page up", .keys = {Key::PgUp}, .proc = PageUp, .helpPage = 2},
    {.name = "Page down", .keys = {Key::PgDn}, .proc = PageDown, .helpPage = 2},
    {.name = "Page left", .keys = {Key::CtrlLeft}, .proc = PageLeft, .helpPage = 2},
    {.name = "Page right", .keys = {Key::CtrlRight}, .proc = PageRight, .helpPage = 2},
    {.name = "Undo", .keys = {Key::CtrlZ}, .proc = UndoChange, .helpPage = 12},
    {.name = "Redo", .keys = {Key::CtrlY}, .proc = RedoChange, .helpPage = 12},
    {.name = "Find", .keys = {Key::CtrlF}, .proc = FindCell, .helpPage = 15},
    {.name = "Find next", .keys = {Key::CtrlN}, .proc = FindNextCell, .helpPage = 15},
    {.name = "Paste", .keys = {Key::Paste}, .proc = PasteIntoSheet, .helpPage = 19},
    {.name = "Mouse", .keys = {Key::Mouse}, .proc = HandleMouse, .helpPage = 19},
    {.name = "Copy to clipboard", .keys = {Key::AltC}, .proc = CopyBlockOut, .helpPage = 19},
};
// clang-format on

}  // namespace

// The span covers the static array itself, not a copy, and takes its length from it, so an
// appended row is included without a count to update. Row addresses stay valid for the whole run
// and serve as identity: the pointers from the two lookups below point into this same array and
// can be compared with the address of a row met while walking the span.
std::span<const Command> CommandTable() { return table; }

// Compares the whole name, with case, because the string_view on the left makes this a comparison
// of text and not of pointers. "Load" therefore finds nothing, while "Spreadsheet Load" and "Open
// Load" each find their own row; "Close" is the F4 row and "Spreadsheet Close" the menu item. Each
// row needs a name that is not null, as the comparison reads it.
const Command* FindCommand(std::string_view name) {
  // The loop variable has to be a reference: the address returned is then that of the row in the
  // table, where a copy would be gone after the return.
  for (const Command& command : table) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// Searches the rows from the top and both key slots of each. For F5 it passes Spreadsheet, Block,
// Column, Row and Format, whose slots are empty, and stops at Goto. A key entered in two rows
// would run the upper one and leave the lower one out of reach by that key, so a new row needs a
// key that is still free.
const Command* CommandForKey(KeyCode key) {
  // Zero marks an unused slot in a row's keys, so it must not be searched for. Without this test
  // it would match the very first row, Spreadsheet, which opens a submenu and has a null
  // procedure, and RunCommand would then call through that null pointer.
  if (key == 0) return nullptr;
  for (const Command& command : table) {
    // Both slots count: "/" stands in the second slot of the Menu row, after F10. Empty slots need
    // no test of their own here, since key is not zero by now.
    for (KeyCode k : command.keys) {
      // Rows that open a submenu have no keys, so a row found here has a procedure to run. Giving
      // such a row a key would break that.
      if (k == key) return &command;
    }
  }
  // Null is an ordinary answer, not an error: a typed letter such as "A" is in no row. A caller
  // has to test for it before RunCommand, which takes a reference to the row.
  return nullptr;
}

}  // namespace quorex
