#include "app/test_app.h"

#include "app/sheet_windows.h"
#include "console/screen.h"

namespace quorex {

TestApp::TestApp(int rows, int columns, ColourMode mode, bool start)
    : console_(rows, columns, mode), previousHandler_(SetAllocFailHandler(nullptr)) {
  application.Reset();
  InstallApplicationHooks();
  if (start) Start();
}

TestApp::~TestApp() {
  application.Reset();
  SetAllocFailHandler(previousHandler_);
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
  return console_.Run([] { application.Run(); });
}

bool TestApp::Shutdown() {
  return console_.Run([] { application.Done(); });
}

Spreadsheet& TestApp::sheet(int n) const { return *SheetNumber(static_cast<uint8_t>(n)); }

std::string TestApp::TextAt(int x, int y, int length) const {
  const std::string row = RowText(y);
  if (x < 1 || x > static_cast<int>(row.size())) return {};
  return row.substr(x - 1, length);
}

}  // namespace quorex
