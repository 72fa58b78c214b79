// The viewer reads the file as a stream and keeps only the count of lines read for display,
// which is the number of the last line shown. Paging back and redrawing go back to the start
// of the file and skip lines up to the first line wanted. A page always adds PageLines to the
// count, so the count is a whole number of pages whenever a key is awaited.
#include "app/text_viewer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/text_conv.h"
#include "console/keyboard.h"
#include "console/keys.h"
#include "console/screen.h"

namespace quorex {

namespace {

// The longest line kept; the rest of a longer line is skipped.
constexpr std::size_t MaxLineLength = 255;

// The viewer's own colours, PC attribute bytes whatever the screen's colour table.
constexpr uint8_t PageBackground = 0x70;              // light grey behind the page text
constexpr uint8_t PlainText = PageBackground | 0x01;  // blue
constexpr uint8_t FileRowColour = 0x0A;               // light green on black
constexpr uint8_t KeyRowColour = 0x1F;                // white on blue
constexpr uint8_t Blink = 0x80;

constexpr char FileRowText[] = "List of file";
constexpr int FileNameColumn = 14;
constexpr char ViewerTitle[] = "Tessarine LIST V1.0";
constexpr int ViewerTitleColumn = 59;
constexpr char KeyRowText[] = "PGUP   PGDN    ESC";
// The screen row of a page's first line.
constexpr int FirstPageRow = 3;

// What a key does after a page. Keys are read as one value: a character key gives its code,
// an extended key its scan code alone, so the two share one range.
enum class ViewerAction : uint8_t { Back, Leave, Forward };

struct ViewerKey {
  uint8_t value;
  ViewerAction action;
};

// The viewer's keys; every other value pages forward.
constexpr ViewerKey viewerKeys[] = {
    {0x08, ViewerAction::Back},   // Backspace
    {0x39, ViewerAction::Back},   // "9"
    {0x48, ViewerAction::Back},   // "H", Up
    {0x49, ViewerAction::Back},   // "I", PgUp
    {0x1B, ViewerAction::Leave},  // ESC
    {0x03, ViewerAction::Leave},  // Ctrl-C
    {0x71, ViewerAction::Leave},  // "q", Alt-F10
    {0x2D, ViewerAction::Leave},  // "-", Alt-X
};

ViewerAction ActionOf(KeyCode key) {
  const uint8_t value =
      (key & 0xFF) != 0 ? static_cast<uint8_t>(key) : static_cast<uint8_t>(key >> 8);
  for (const ViewerKey& entry : viewerKeys) {
    if (entry.value == value) return entry.action;
  }
  return ViewerAction::Forward;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The file opened for reading when it is a regular file; null otherwise. Opening never
// blocks (a FIFO is refused, not waited on).
File OpenTextFile(std::string_view path) {
  if (path.empty()) return nullptr;
  const std::string name(path);
  const int handle = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) return nullptr;
  struct stat info {};
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(handle);
    return nullptr;
  }
  std::FILE* file = ::fdopen(handle, "r");
  if (file == nullptr) ::close(handle);
  return File(file);
}

// The text colour of a "~NN" line: characters 2 and 3 as a decimal number after leading
// blanks; 0 when they hold anything else.
int MarkColour(std::string_view line) {
  std::string_view digits = line.substr(1, 2);
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  if (digits.empty()) return 0;
  int colour = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    colour = colour * 10 + (c - '0');
  }
  return colour;
}

// The attribute and the text a line is shown with.
struct ShownLine {
  uint8_t colour;
  std::string_view text;
};

ShownLine Shown(std::string_view line) {
  if (line.empty() || line.front() != '~') return {PlainText, line};
  const int colour = MarkColour(line);
  const uint8_t blink = colour > 15 ? Blink : 0;
  const uint8_t attribute = static_cast<uint8_t>(PageBackground | (colour % 16) | blink);
  return {attribute, line.size() > 3 ? line.substr(3) : std::string_view()};
}

class TextViewer {
 public:
  TextViewer(File file, std::string_view name) : file_(std::move(file)), name_(name) {}

  void Run() {
    for (;;) {
      if (leave_) return;
      // At the end of the file the page last shown is shown again. The count is 0 only
      // before the first page of an empty file, which gets its one empty page.
      if (lineCount_ > 0 && AtEnd()) {
        lineCount_ -= PageLines;
        SkipFromStart(lineCount_);
        continue;
      }
      ShowPage();
      switch (ActionOf(GetKey())) {
        case ViewerAction::Back:
          lineCount_ = lineCount_ >= 2 * PageLines ? lineCount_ - 2 * PageLines : 0;
          SkipFromStart(lineCount_);
          break;
        case ViewerAction::Leave:
          leave_ = true;
          break;
        case ViewerAction::Forward:
          break;
      }
    }
  }

  // The page shown, again, at the screen's present size.
  void Redraw() {
    lineCount_ = lineCount_ >= PageLines ? lineCount_ - PageLines : 0;
    SkipFromStart(lineCount_);
    ShowPage();
  }

 private:
  // True when no byte is left to read (a read error counts as the end).
  bool AtEnd() {
    const int c = std::getc(file_.get());
    if (c == EOF) return true;
    std::ungetc(c, file_.get());
    return false;
  }

  // Goes back to the start of the file and skips `count` lines.
  void SkipFromStart(int32_t count) {
    std::rewind(file_.get());
    std::string skipped;
    for (int32_t i = 0; i < count; ++i) ReadLine(skipped);
  }

  // The next line without its line end (and a CR just before it), cut to MaxLineLength
  // characters; empty past the end of the file.
  void ReadLine(std::string& line) {
    line.clear();
    bool cut = false;
    for (int c = std::getc(file_.get()); c != EOF && c != '\n'; c = std::getc(file_.get())) {
      if (line.size() <= MaxLineLength) {
        line += static_cast<char>(c);
      } else {
        cut = true;
      }
    }
    if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > MaxLineLength) line.resize(MaxLineLength);
  }

  void DrawHeader() const {
    const int columns = ScreenState().columns;
    WriteAt(LeftText(FileRowText, columns), 1, 1, FileRowColour);
    WriteAt(name_, FileNameColumn, 1, FileRowColour);
    WriteAt(ViewerTitle, ViewerTitleColumn, 1, FileRowColour);
    WriteAt(LeftText(KeyRowText, columns), 1, 2, KeyRowColour);
  }

  void ShowPage() {
    ScreenArea screen;
    screen.Init(1, 1, ScreenState().columns, ScreenState().rows, PlainText);
    screen.Clear();
    DrawHeader();
    std::string line;
    for (int i = 0; i < PageLines; ++i) {
      ReadLine(line);
      const ShownLine shown = Shown(line);
      WriteAt(shown.text, 1, FirstPageRow + i, shown.colour);
      ++lineCount_;
    }
    ScreenBuffer().SetAttribute(PlainText);
  }

  File file_;
  std::string name_;
  int32_t lineCount_ = 0;
  bool leave_ = false;
};

// The viewer that is open, for the resize handler.
TextViewer* openViewer = nullptr;

void RedrawOpenViewer() {
  if (openViewer != nullptr) openViewer->Redraw();
}

// Makes a viewer the one a resize redraws while it lives; puts the handler before back.
class OpenViewerScope {
 public:
  explicit OpenViewerScope(TextViewer& viewer)
      : previousViewer_(openViewer), previousHandler_(SetResizeHandler(RedrawOpenViewer)) {
    openViewer = &viewer;
  }
  ~OpenViewerScope() {
    openViewer = previousViewer_;
    SetResizeHandler(previousHandler_);
  }
  OpenViewerScope(const OpenViewerScope&) = delete;
  OpenViewerScope& operator=(const OpenViewerScope&) = delete;

 private:
  TextViewer* previousViewer_;
  ResizeHandler previousHandler_;
};

}  // namespace

void ViewTextFile(std::string_view name, std::string_view path) {
  File file = OpenTextFile(path);
  if (!file) return;
  TextViewer viewer(std::move(file), name);
  OpenViewerScope scope(viewer);
  viewer.Run();
}

}  // namespace quorex
