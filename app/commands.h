// The command entries of the program: every action that the main key table or a menu can
// start, as data. The key table (application.cc) and the menus (menu.cc) point at these same
// entries, so a command is defined once. A command is a procedure without arguments that
// works on the application's current sheet. The entries are defined in app/commands.cc.
#pragma once

namespace quorex {

using CommandProc = void (*)();

struct Command {
  const char* name;  // for tests and diagnostics
  CommandProc proc;  // null while the command is not built yet: running it does nothing
};

// Runs a command entry; an entry without a procedure does nothing.
inline void RunCommand(const Command& command) {
  if (command.proc != nullptr) command.proc();
}

namespace commands {

// Spreadsheet menu and file keys.
extern const Command Load;   // F3
extern const Command Save;   // F2
extern const Command Write;  // Alt-F2
extern const Command Zap;
extern const Command Print;
extern const Command OpenFile;   // Alt-F3, Spreadsheet Open Load
extern const Command OpenNew;    // Spreadsheet Open New
extern const Command Close;      // F4: closes the current sheet, or empties the only one
extern const Command MenuClose;  // Spreadsheet Close: only with more than one sheet open
extern const Command Next;       // F6, Spreadsheet Next
// Options menu, option keys and Quit.
extern const Command ScreenLines;
extern const Command Recalc;          // F9
extern const Command FormulaDisplay;  // F7
extern const Command Autocalc;        // F8
extern const Command Quit;
// Cell commands.
extern const Command FormatCell;  // main menu Format
extern const Command Goto;        // F5, main menu Goto
extern const Command Edit;        // main menu Edit
extern const Command DeleteCell;  // Del
// Block menu.
extern const Command BlockCopy;
extern const Command BlockDelete;
extern const Command BlockFormat;
extern const Command BlockRestore;
extern const Command BlockSort;
// Column and row menus.
extern const Command ColumnInsert;
extern const Command ColumnDelete;
extern const Command ColumnWidth;
extern const Command RowInsert;
extern const Command RowDelete;
// Undo and redo (main loop only).
extern const Command Undo;  // Ctrl-Z
extern const Command Redo;  // Ctrl-Y
// Help viewer.
extern const Command Help;  // F1
// The menu tree.
extern const Command MainMenu;  // F10 and "/"

}  // namespace commands
}  // namespace quorex
