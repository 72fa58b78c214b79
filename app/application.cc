// The application object, its start-up and shutdown, the full-screen redraw and the main loop
// with its key table. The key table is data: each row names the key codes it matches and the
// command entry it runs; the entries are those of app/commands.h (shared with the menus) or the
// loop's own (cursor moves, block marking, the quit keys).
#include "app/application.h"

#include <algorithm>
#include <new>
#include <string>

#include "app/cell_commands.h"
#include "app/commands.h"
#include "app/cursor_moves.h"
#include "app/menu.h"
#include "app/sheet_window.h"
#include "app/sheet_windows.h"
#include "cells/cell.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/message_line.h"
#include "console/overlay.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "console/terminal_gone.h"
#include "console/virtual_screen.h"

namespace quorex {

Application application;

namespace {

// The quit question's colours: light green (10) on black (0), whatever the colour table.
constexpr uint8_t QuitColour = 0x0A;
// Sheet names taken from the command line.
constexpr std::size_t MaxStartSheets = MaxOpenSheets;
// The largest block the start-up check asks for.
constexpr std::size_t StartupMemoryCheck = 1000;

// The loop's own actions.
void QuitAtOnce() { application.quitRequested = true; }
void ViewHelp() {
  if (commands::Help.proc == nullptr) return;
  RunCommand(commands::Help);
  application.RedrawScreen();
}

const Command helpKey{"Help", ViewHelp};
const Command quitAtOnce{"QuitAtOnce", QuitAtOnce};
const Command quitQuestion{"QuitQuestion", AskQuit};
const Command toggleBlockMark{"ToggleBlockMark", ToggleBlockMark};
const Command moveHome{"MoveHome", MoveHome};
const Command moveEnd{"MoveEnd", MoveEnd};
const Command moveUp{"MoveUp", MoveUp};
const Command moveDown{"MoveDown", MoveDown};
const Command moveLeft{"MoveLeft", MoveLeft};
const Command tabLeft{"TabLeft", TabLeft};
const Command moveRight{"MoveRight", MoveRight};
const Command tabRight{"TabRight", TabRight};
const Command pageUp{"PageUp", PageUp};
const Command pageDown{"PageDown", PageDown};
const Command pageLeft{"PageLeft", PageLeft};
const Command pageRight{"PageRight", PageRight};

// One row of the key table: the codes first..last run `command`; a row without a command
// starts a cell entry with the key as its first character.
struct KeyRow {
  KeyCode first;
  KeyCode last;
  const Command* command;
};

// The main loop's key table, in order; the first matching row wins ("/" opens the menu and
// never starts a cell entry).
const KeyRow keyTable[] = {
    {Key::F1, Key::F1, &helpKey},
    {Key::F2, Key::F2, &commands::Save},
    {Key::AltF2, Key::AltF2, &commands::Write},
    {Key::F3, Key::F3, &commands::Load},
    {Key::AltF3, Key::AltF3, &commands::OpenFile},
    {Key::F4, Key::F4, &commands::Close},
    {Key::F5, Key::F5, &commands::Goto},
    {Key::F6, Key::F6, &commands::Next},
    {Key::F7, Key::F7, &commands::FormulaDisplay},
    {Key::F8, Key::F8, &commands::Autocalc},
    {Key::F9, Key::F9, &commands::Recalc},
    {Key::F10, Key::F10, &commands::MainMenu},
    {'/', '/', &commands::MainMenu},
    {Key::AltX, Key::AltX, &quitAtOnce},
    {Key::Esc, Key::Esc, &quitQuestion},
    {Key::Ins, Key::Ins, &toggleBlockMark},
    {Key::Del, Key::Del, &commands::DeleteCell},
    {Key::Home, Key::Home, &moveHome},
    {Key::End, Key::End, &moveEnd},
    {Key::Up, Key::Up, &moveUp},
    {Key::Down, Key::Down, &moveDown},
    {Key::Left, Key::Left, &moveLeft},
    {Key::ShiftTab, Key::ShiftTab, &tabLeft},
    {Key::Right, Key::Right, &moveRight},
    {Key::Tab, Key::Tab, &tabRight},
    {Key::PgUp, Key::PgUp, &pageUp},
    {Key::PgDn, Key::PgDn, &pageDown},
    {Key::CtrlLeft, Key::CtrlLeft, &pageLeft},
    {Key::CtrlRight, Key::CtrlRight, &pageRight},
    {Key::CtrlZ, Key::CtrlZ, &commands::Undo},
    {Key::CtrlY, Key::CtrlY, &commands::Redo},
    {0x20, 0x7E, nullptr},
};

// Stops the program when the largest block of 1000 bytes cannot be had. The request is made
// with the quiet handler: the fatal message is the only report.
void CheckStartupMemory() {
  const AllocFailHandler previous = SetAllocFailHandler(nullptr);
  void* probe = Allocate(StartupMemoryCheck);
  SetAllocFailHandler(previous);
  if (probe == nullptr) Fatal("Out of memory");
  Release(probe);
}

}  // namespace

Application::~Application() { Reset(); }

void Application::Init(std::span<const std::string> names) {
  CheckStartupMemory();
  BuildMenus();
  RegisterCellKinds();
  sheetCount = 0;
  firstSheet = nullptr;
  currentSheet = nullptr;
  quitRequested = false;
  if (names.empty()) {
    AddSheet("");
  } else {
    const std::size_t count = std::min(names.size(), MaxStartSheets);
    for (std::size_t i = 0; i < count; ++i) {
      if (!AddSheet(names[i])) break;
    }
  }
  if (sheetCount == 0) Fatal("Out of memory");
  ShowWindows();
}

void Application::Run() {
  // A gone terminal ends the loop too: the program then writes its rescue files.
  while (!quitRequested && !TerminalGone()) RunOnce();
}

void Application::RunOnce() {
  // Commands take their memory through the allocation path, which reports a failure and
  // gives back null. What a library container still asks of the system and cannot get ends
  // the turn here, reported the same way, so that the program goes on.
  try {
    currentSheet->ShowCellInfo();
    // GetKey discards the keys that arrived while a long command worked; every other key
    // typed ahead is dispatched in its turn.
    Dispatch(GetKey());
  } catch (const std::bad_alloc&) {
    ++unreportedMemoryFailures;
    ShowError("Out of memory");
  }
}

void Application::Dispatch(KeyCode key) {
  for (const KeyRow& row : keyTable) {
    if (key < row.first || key > row.last) continue;
    if (row.command != nullptr) {
      RunCommand(*row.command);
    } else {
      EnterCell(static_cast<uint8_t>(key));
    }
    return;
  }
}

void Application::Done() {
  if (currentSheet != nullptr) currentSheet->Deactivate();
  while (firstSheet != nullptr) {
    SheetWindow* sheet = firstSheet;
    currentSheet = sheet;
    sheet->Activate();
    sheet->DrawCell(sheet->cursor);
    // A save that was wanted and failed is asked about again: the sheet goes only once it
    // is saved or the user declines.
    while (sheet->AskSave(ShowError) == SaveAnswer::Failed) {
      // Without a terminal the sheet stays for the rescue file.
      if (TerminalGone()) return;
    }
    sheet->Deactivate();
    sheet->DrawCell(sheet->cursor);
    firstSheet = sheet->next;
    --sheetCount;
    sheet->Done();
    Delete(sheet);
  }
  currentSheet = nullptr;
  sheetCount = 0;
  DestroyMenus();
}

void Application::RedrawScreen() {
  ScreenArea screen;
  screen.Init(1, 1, screenInfo.columns, screenInfo.rows, Colour(ColourEntry::Normal));
  screen.Clear();
  ScreenBuffer().SetAttribute(Colour(ColourEntry::Normal));
  WriteAt(TitleText, 1, 1, Colour(ColourEntry::Title));
  DrawLegend(LegendText);
  WriteAt("Memory: ", screenInfo.columns - 13, 1, Colour(ColourEntry::Prompt));
  for (SheetWindow* sheet = firstSheet; sheet != nullptr; sheet = sheet->next) sheet->Redraw();
}

void Application::Reset() {
  entryEditor.reset();
  while (firstSheet != nullptr) {
    SheetWindow* sheet = firstSheet;
    firstSheet = sheet->next;
    sheet->Done();
    Delete(sheet);
  }
  currentSheet = nullptr;
  sheetCount = 0;
  quitRequested = false;
  unreportedMemoryFailures = 0;
  DestroyMenus();
}

void HeapErrorHook(std::size_t size) {
  if (size > 0) ShowError("Out of memory");
}

void InstallApplicationHooks() {
  SetAllocFailHandler(HeapErrorHook);
  SetResizeHandler(RelayoutScreen);
}

void RelayoutScreen() {
  if (LastSheet() == nullptr || application.currentSheet == nullptr) return;
  ShowWindows();
  // What waits on the message line and the bottom row (a menu, a prompt and its field, a
  // question, the error line) is drawn again at its new place.
  RedrawOverlays();
}

void AskQuit() {
  // The row below the current window's contents row, found again after a size change.
  const auto row = [] { return application.currentSheet->contentsArea.y2 + 1; };
  WriteAt(QuitQuestion, 1, row(), QuitColour);
  KeyCode key;
  {
    const ScopedOverlay shown([&] { WriteAt(QuitQuestion, 1, row(), QuitColour); });
    key = GetKeyUpper();
  }
  if (key == 'Y') application.quitRequested = true;
  WriteAt(std::string(sizeof(QuitQuestion) - 1, ' '), 1, row(), QuitColour);
  GotoXY(1, row());
}

}  // namespace quorex
