// The application object, its start-up and shutdown, the full-screen redraw and the main loop,
// which runs the command-table row (app/commands.h) each key names.
#include "app/application.h"

#include <algorithm>
#include <new>
#include <string>

#include "app/cell_commands.h"
#include "app/command_line.h"
#include "app/commands.h"
#include "app/menu.h"
#include "app/sheet_files.h"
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
#include "app/sheet_window.h"

namespace quorex {

namespace {

// The quit question's colours: light green (10) on black (0), whatever the colour table.
constexpr uint8_t QuitColour = 0x0A;
// Sheet names taken from the command line.
constexpr std::size_t MaxStartSheets = MaxOpenSheets;
// The largest block the start-up check asks for.
constexpr std::size_t StartupMemoryCheck = 1000;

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

Application::Application() = default;

Application::~Application() { Reset(); }

void Application::Init(std::span<const std::string> names, const std::string* standardInput) {
  CheckStartupMemory();
  BuildMenus(*this);
  RegisterCellKinds();
  sheetCount = 0;
  firstSheet = nullptr;
  currentSheet = nullptr;
  quitRequested = false;
  if (names.empty()) {
    AddSheet(*this, "");
  } else {
    const std::size_t count = std::min(names.size(), MaxStartSheets);
    // A load short of memory in a library container ends the loads as a failed one does,
    // reported as the allocation path reports.
    try {
      for (std::size_t i = 0; i < count; ++i) {
        const bool added = standardInput != nullptr && names[i] == StandardInputName
                               ? AddSheetFromBytes(*this, *standardInput)
                               : AddSheet(*this, names[i]);
        if (!added) break;
      }
    } catch (const std::bad_alloc&) {
      ++unreportedMemoryFailures;
      HeapErrorHook(1);
    }
  }
  if (sheetCount == 0) Fatal("Out of memory");
  ShowWindows(*this);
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
    const KeyCode key = GetKey();
    BeginCommandForMemoryReports();
    Dispatch(key);
  } catch (const std::bad_alloc&) {
    ++unreportedMemoryFailures;
    // Once per command, as the allocation path reports.
    HeapErrorHook(1);
  }
}

void Application::Dispatch(KeyCode key) {
  // "/" has a row (the menu), so it never starts a cell entry.
  if (const Command* command = CommandForKey(key)) {
    RunCommand(*command, *this);
  } else if (key >= 0x20 && key <= 0x7E) {
    EnterCell(*this, static_cast<uint8_t>(key));
  }
}

bool Application::Done() {
  if (currentSheet != nullptr) currentSheet->Deactivate();
  while (firstSheet != nullptr) {
    SheetWindow* sheet = firstSheet;
    currentSheet = sheet;
    sheet->Activate();
    sheet->DrawCell(sheet->cursor);
    // A save that was wanted and failed is asked about again: the sheet goes only once it
    // is saved or the user declines.
    SaveAnswer answer;
    try {
      while ((answer = AskSaveSheet(*sheet)) == SaveAnswer::Failed) {
        // Without a terminal the sheet stays for the rescue file.
        if (TerminalGone()) return true;
      }
    } catch (const std::bad_alloc&) {
      // What a library container asked for and could not get ends the save question as an
      // ESC inside it would: the shutdown stops, the sheet stays with its changes.
      ++unreportedMemoryFailures;
      HeapErrorHook(1);
      answer = SaveAnswer::Cancelled;
    }
    if (answer == SaveAnswer::Cancelled) {
      // ESC inside the save's own questions cancels the shutdown: the program goes on with
      // the sheets not yet given up, this one current.
      quitRequested = false;
      ShowWindows(*this);
      return false;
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
  DestroyMenus(*this);
  return true;
}

void Application::RedrawScreen() {
  ScreenArea screen;
  screen.Init(1, 1, ScreenState().columns, ScreenState().rows, Colour(ColourEntry::Normal));
  screen.Clear();
  ScreenBuffer().SetAttribute(Colour(ColourEntry::Normal));
  WriteAt(TitleText, 1, 1, Colour(ColourEntry::Title));
  DrawLegend(LegendText);
  WriteAt("Memory: ", ScreenState().columns - 13, 1, Colour(ColourEntry::Prompt));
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
  DestroyMenus(*this);
}

namespace {

// True once the command now running has shown "Out of memory".
bool memoryReported = false;

}  // namespace

void HeapErrorHook(std::size_t size) {
  if (size == 0 || memoryReported) return;
  memoryReported = true;
  ShowError("Out of memory");
}

void BeginCommandForMemoryReports() { memoryReported = false; }

void InstallApplicationHooks(Application& app) {
  BeginCommandForMemoryReports();
  SetResizeHandler([&app] { RelayoutScreen(app); });
}

void RelayoutScreen(Application& app) {
  if (LastSheet(app) == nullptr || app.currentSheet == nullptr) return;
  ShowWindows(app);
  // What waits on the message line and the bottom row (a menu, a prompt and its field, a
  // question, the error line) is drawn again at its new place.
  RedrawOverlays();
}

void AskQuit(Application& app) {
  // The row below the current window's contents row, found again after a size change.
  const auto row = [&app] { return app.currentSheet->contentsArea.y2 + 1; };
  WriteAt(QuitQuestion, 1, row(), QuitColour);
  KeyCode key;
  {
    const ScopedOverlay shown([&] { WriteAt(QuitQuestion, 1, row(), QuitColour); });
    key = GetKeyUpper();
  }
  if (key == 'Y') app.quitRequested = true;
  WriteAt(std::string(sizeof(QuitQuestion) - 1, ' '), 1, row(), QuitColour);
  GotoXY(1, row());
}

}  // namespace quorex
