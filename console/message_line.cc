#include "console/message_line.h"

#include <string>
#include <vector>

#include "base/text_conv.h"
#include "console/keyboard.h"
#include "console/overlay.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace quorex {

void ShowError(std::string_view message) {
  VirtualScreen& buffer = ScreenBuffer();
  std::vector<ScreenCell> saved;
  const std::string text = std::string(message) + ". " + "Press ESC.";
  // Saves the bottom row and covers it. After a size change the row is saved again from the
  // redrawn screen, so that ESC puts back what belongs on the bottom row now (the legend).
  const auto draw = [&] {
    saved = buffer.ReadRow(screenInfo.rows, 1, screenInfo.columns);
    WriteLine(CentreText(text, screenInfo.columns - 1), 1, screenInfo.rows,
              Colour(ColourEntry::ErrorLine));
  };
  draw();
  const ScopedOverlay shown(draw);
  Beep();
  while (GetKey() != Key::Esc) {
  }
  buffer.WriteRow(screenInfo.rows, 1, saved);
}

namespace {

// A progress message drawn but not yet presented, and the calls of ProgressTick since it last
// looked at the clock.
struct PendingProgress {
  bool pending = false;
  unsigned ticks = 0;
};

PendingProgress& Progress() {
  static PendingProgress progress;
  return progress;
}

// ProgressTick looks at the clock once in this many calls.
constexpr unsigned TicksPerLook = 64;

void PresentProgressWhenDue() {
  if (BusyMilliseconds() < ProgressDelayMs) return;
  Progress().pending = false;
  PresentScreen();
}

}  // namespace

void ShowProgress(std::string_view message) {
  WriteLine(std::string(message) + "...", 1, screenInfo.rows - 1, Colour(ColourEntry::Progress));
  Progress() = {true, 0};
  PresentProgressWhenDue();
}

void ProgressTick() {
  PendingProgress& progress = Progress();
  if (!progress.pending || ++progress.ticks < TicksPerLook) return;
  progress.ticks = 0;
  PresentProgressWhenDue();
}

void ClearProgress() {
  Progress().pending = false;
  ClearToEol(1, screenInfo.rows - 1, Colour(ColourEntry::Progress));
}

void DrawLegend(std::string_view legend) {
  std::string text = std::string(legend) + '\\';
  ClearToEol(1, screenInfo.rows, Colour(ColourEntry::LegendText));
  while (!text.empty()) {
    WriteColoured(" ", Colour(ColourEntry::LegendText));
    std::size_t end = text.find('\\');
    WriteColoured(text.substr(0, end), Colour(ColourEntry::LegendKey));
    text.erase(0, end + 1);
    std::string description = "-";
    if (!text.empty() && text[0] != '\\') description += text.substr(0, text.find('\\'));
    WriteColoured(CutText(description, 80), Colour(ColourEntry::LegendText));
    end = text.find('\\');
    text.erase(0, end == std::string::npos ? text.size() : end + 1);
  }
}

void Beep() {
  if (Terminal* terminal = ActiveTerminal()) terminal->Bell();
}

}  // namespace quorex
