// Application: the one top-level object of the program. It owns the list of open sheets
// (linked through SheetWindow::next, built and changed only by app/sheet_windows.h and at
// shutdown), the seven menus of the menu tree (built by BuildMenus, app/menu.h) and the cell
// entry editor (live only during one cell entry). Every command is handed the application
// (app/commands.h) and reaches the current sheet through it.
//
// Life of the program (app/main.cc): the console, keyboard and screen start-up, then
// InstallApplicationHooks, then Init, Run and Done, then the end with exit code 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <optional>
#include <string>

#include "app/commands.h"
#include "app/menu.h"
#include "base/memory.h"
#include "cells/cell_pos.h"
#include "console/keys.h"

namespace quorex {

class LineEditor;
class SheetWindow;

// The most sheets open at once.
inline constexpr uint8_t MaxOpenSheets = 5;

// The title on row 1 and the key legend on the bottom row.
inline constexpr char TitleText[] = "Tessarine Calc V2.0";
inline constexpr char LegendText[] =
    "F2\\Save\\F3\\Load\\F7\\Formula\\F8\\AutoCalc\\F9\\Recalc\\F10\\Menu\\Ins\\Block\\Alt-X\\Exit";
// The quit question asked on ESC (28 characters, ending in a blank).
inline constexpr char QuitQuestion[] = "Do you really want to quit? ";

struct Application {
  // Defined where the entry editor's type is known, as the destructor is.
  Application();
  // Releases whatever is still open (sheets, menus, the entry editor) without questions.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Start-up: the memory check (fatal "Out of memory" below 1000 bytes in one block), the
  // menus, the cell kinds, the sheets named in `names` (at most the first five; none: one
  // empty sheet), window layout and a full redraw, the last sheet added current. Either
  // completes or ends the program through Fatal ("Out of memory" when no sheet could be
  // made). When standardInput is given, a name "-" stands for it: a sheet read from those
  // bytes, unnamed (the data piped into the program).
  void Init(std::span<const std::string> names, const std::string* standardInput = nullptr);
  // The main loop: one key per turn, dispatched by the key table, until quitRequested or the
  // terminal is gone (console/terminal_gone.h).
  void Run();
  // One turn of the main loop: the current cell's information, then one key read (keys that
  // arrived while the previous command worked long are discarded first) and dispatched.
  void RunOnce();
  // Dispatches one key code by the command table (app/commands.h): the row the key names
  // runs; a character 20h-7Eh without a row starts a cell entry; other keys are ignored.
  void Dispatch(KeyCode key);
  // Shutdown: every sheet, from the head of the list, is made current and asked its save
  // question (again while a wanted save fails), then destroyed; then the menus are
  // destroyed. Should the terminal go away meanwhile, it returns with the sheets not yet
  // given up still in the list. ESC inside a save's own questions (after a yes) cancels the
  // shutdown: the sheets not yet given up stay, laid out and drawn again, quitRequested is
  // cleared, and the result is false (the main loop runs on); true otherwise.
  bool Done();
  // Clears the whole screen and draws the title, the legend, the "Memory: " label and every
  // window.
  void RedrawScreen();
  // Releases every sheet, the menus and the entry editor without questions or drawing and
  // returns to the state before Init. Used by the destructor and by test fixtures.
  void Reset();

  SheetWindow* firstSheet = nullptr;    // head of the list; null only during start-up
  SheetWindow* currentSheet = nullptr;  // receives keys and commands; a member of the list
  uint8_t sheetCount = 0;               // 1 to MaxOpenSheets after start-up
  Owned<LineEditor> entryEditor;        // made at the start of a cell entry, null between
  // The menu tree, in MenuId order.
  std::array<Menu, MenuCount> menus;
  Menu& menu(MenuId id) { return menus[MenuIndex(id)]; }
  const Menu& menu(MenuId id) const { return menus[MenuIndex(id)]; }
  std::optional<CellPos> mouseDrag;  // the cell a left press went down on, while it is held
  std::string findText;  // what Find looked for last (Ctrl-N and an empty answer look again)
  bool quitRequested = false;  // the loop ends after the key during which it became true
  // Turns that ran out of memory outside the allocation path (a library container that
  // threw) and were stopped by RunOnce.
  std::size_t unreportedMemoryFailures = 0;
};

// The application's allocation-failure handler: a failed request of more than 0 bytes shows
// "Out of memory" on the error line (and waits for ESC), once per command: the further
// failures of the same command (a redo that files many cells, each asking for room) fail as
// quietly, so that the command runs to its end instead of waiting for ESC at every one. The
// request then gives back no memory. A failed request of 0 bytes fails without a message.
void HeapErrorHook(std::size_t size);

// Starts a new command for HeapErrorHook: its next failure is shown again. Called by the main
// loop at every key it dispatches.
void BeginCommandForMemoryReports();

// The application's own start-up step: installs the resize handler that lays `app`'s windows
// out again and redraws (app must outlive the handler: it is the one made in app/main.cc, or a
// test's) and starts the first command for HeapErrorHook, which the console context made in
// app/main.cc has in force. Ctrl-C and Ctrl-Break reach the program as keys (the terminal is in
// raw mode), so they never stop it.
void InstallApplicationHooks(Application& app);

// Lays every window out again for the current screen size, redraws the whole screen and
// shows the current sheet's marker and cursor: what a change of the screen size needs.
void RelayoutScreen(Application& app);

// The quit question on ESC: asked at column 1 of the row below the current window's contents
// row, in light green on black; "Y" (either case) sets quitRequested; afterwards 28 blanks
// stand where the question was.
void AskQuit(Application& app);

}  // namespace quorex
