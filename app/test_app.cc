/*
 * Ties an Application to a scripted console for tests. Queued keys are fed to Init, Run or Done
 * through the console's Run, which returns false when the keys run out before the call is
 * finished. The screen is then read back as text or compared with a full redraw made in the same
 * screen buffer.
 */
#include "app/test_app.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/help.h"
#include "app/sheet_windows.h"
#include "cells/sheet_file.h"
#include "console/screen.h"

namespace quorex {

TestApp::TestApp(int rows, int columns, ColourMode mode, bool start)
    : console_(rows, columns, mode, HeapErrorHook) {
  application.Reset();
  InstallApplicationHooks(application);
  if (start) Start();
}

// The body runs before the members are destroyed, so the application is released while the console
// it draws on still exists.
TestApp::~TestApp() { application.Reset(); }

std::string TestApp::Path(std::string_view name) {
  if (directory_ == nullptr) directory_ = std::make_unique<ScratchDir>();
  return (directory_->path() / name).string();
}

std::vector<std::string> TestApp::SheetFiles(int n) {
  // The magic, then last used cell A1 (column 1, row 1) and no widths, formats or cells.
  std::string emptySheet(SheetMagic);
  emptySheet += std::string(SheetHeaderSize - SheetMagic.size(), '\0');
  // The column is stored directly after the magic and the row two bytes further on; both are 1.
  emptySheet[SheetMagic.size()] = 1;
  emptySheet[SheetMagic.size() + 2] = 1;
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) {
    names.push_back(Path("sheet" + std::to_string(i)));
    std::ofstream(names.back(), std::ios::binary) << emptySheet;
  }
  return names;
}

bool TestApp::Start(const std::vector<std::string>& names) {
  return console_.Run([&] { application.Init(names); });
}

bool TestApp::Keys(std::initializer_list<KeyCode> keys) {
  console_.PushKeys(keys);
  return RunLoop();
}

bool TestApp::Type(std::string_view text) {
  console_.PushText(text);
  return RunLoop();
}

bool TestApp::RunLoop() {
  return console_.Run([this] { application.Run(); });
}

bool TestApp::Shutdown() {
  return console_.Run([this] { application.Done(); });
}

SheetWindow& TestApp::sheet(int n) const {
  // The result is dereferenced, so n must name an open sheet.
  return *SheetNumber(application, static_cast<uint8_t>(n));
}

std::string TestApp::TextAt(int x, int y, int length) const {
  const std::string row = RowText(y);
  // Keeps substr from throwing on a start outside the row. A length past the end is merely cut: x
  // = 75 and length 10 give 6 characters of an 80-column row.
  if (x < 1 || x > static_cast<int>(row.size())) return {};
  return row.substr(x - 1, length);
}

VirtualScreen TestApp::RedrawnScreen() const {
  VirtualScreen& buffer = ScreenBuffer();
  // The redraw goes into the one screen buffer, so its contents are saved here and put back at the
  // end.
  const VirtualScreen shown = buffer;
  application.RedrawScreen();
  application.currentSheet->Activate();
  application.currentSheet->DrawCell(application.currentSheet->cursor);
  application.currentSheet->ShowCellInfo();
  // The free-memory figure follows the machine, not the program: the shown one is kept.
  const int figure = buffer.columns() - 5;
  // On 80 columns the figure is columns 75 to 80 of row 1.
  buffer.WriteRow(1, figure, shown.ReadRow(1, figure, buffer.columns()));
  // Copied before the buffer is restored, or the result would be the old screen.
  VirtualScreen redrawn = buffer;
  buffer = shown;
  return redrawn;
}

::testing::AssertionResult SameScreen(const VirtualScreen& shown, const VirtualScreen& expected) {
  if (shown.rows() != expected.rows() || shown.columns() != expected.columns()) {
    return ::testing::AssertionFailure()
           << "size " << shown.rows() << " x " << shown.columns() << ", expected "
           << expected.rows() << " x " << expected.columns();
  }
  for (int y = 1; y <= shown.rows(); ++y) {
    for (int x = 1; x <= shown.columns(); ++x) {
      if (shown.Cell(x, y) == expected.Cell(x, y)) continue;
      return ::testing::AssertionFailure()
             << "row " << y << " differs from column " << x << ":\n  shown    \""
             << shown.RowText(y) << "\"\n  expected \"" << expected.RowText(y) << "\""
             << "\n  attributes " << static_cast<int>(shown.Cell(x, y).attribute) << " and "
             << static_cast<int>(expected.Cell(x, y).attribute);
    }
  }
  return ::testing::AssertionSuccess();
}

std::string ShippedHelpFile() {
  const char* root = std::getenv("QUOREX_SOURCE_DIR");
  // QUOREX_SOURCE_DIR wins when set; otherwise the folder of this source file, as __FILE__ gives
  // it, is used.
  const std::filesystem::path dir = root != nullptr ? std::filesystem::path(root) / "app"
                                                    : std::filesystem::path(__FILE__).parent_path();
  return (dir / HelpFileName).string();
}

}  // namespace quorex
