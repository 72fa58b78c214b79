#include "console/message_line.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "base/fixed_text.h"
#include "base/text_conv.h"
#include "console/console_context.h"
#include "console/keyboard.h"
#include "console/overlay.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace quorex {

// The error line works from fixed storage (its text, the saved row): it is how a failed
// allocation is reported, so it must need no memory itself.
void ShowError(std::string_view message) {
  VirtualScreen& buffer = ScreenBuffer();
  std::array<ScreenCell, MaxScreenSize> saved;
  std::size_t savedCount = 0;
  FixedText text(message);
  text.Append(". ").Append("Press ESC.");
  // Saves the bottom row and covers it. After a size change the row is saved again from the
  // redrawn screen, so that ESC puts back what belongs on the bottom row now (the legend).
  const auto draw = [&] {
    savedCount = buffer.ReadRow(ScreenState().rows, 1, ScreenState().columns, saved);
    WriteLine(CentredText(text, ScreenState().columns - 1), 1, ScreenState().rows,
              Colour(ColourEntry::ErrorLine));
  };
  draw();
  const ScopedOverlay shown(draw);
  Beep();
  while (GetKey() != Key::Esc) {
  }
  buffer.WriteRow(ScreenState().rows, 1, std::span(saved).first(savedCount));
}

namespace {

// The installed console's progress message (console/console_context.h). ShowProgress and
// ClearProgress draw, so they need a console; ProgressTick without one finds nothing pending.
PendingProgress& Progress() {
  ConsoleContext* console = CurrentConsole();
  if (console == nullptr) Fatal("No screen to draw on");
  return console->progress();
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
  WriteLine(FixedText(message).Append("..."), 1, ScreenState().rows - 1,
            Colour(ColourEntry::Progress));
  Progress() = {true, 0};
  PresentProgressWhenDue();
}

void ProgressTick() {
  if (CurrentConsole() == nullptr) return;
  PendingProgress& progress = Progress();
  if (!progress.pending || ++progress.ticks < TicksPerLook) return;
  progress.ticks = 0;
  PresentProgressWhenDue();
}

void ClearProgress() {
  Progress().pending = false;
  ClearToEol(1, ScreenState().rows - 1, Colour(ColourEntry::Progress));
}

void DrawLegend(std::string_view legend) {
  FixedText whole(legend);
  whole.Append("\\");
  std::string_view text = whole;
  // Removes the characters up to and including the next '\\' (all of them when none is left).
  const auto drop = [&text] {
    const std::size_t end = text.find('\\');
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  };
  ClearToEol(1, ScreenState().rows, Colour(ColourEntry::LegendText));
  while (!text.empty()) {
    WriteColoured(" ", Colour(ColourEntry::LegendText));
    WriteColoured(text.substr(0, text.find('\\')), Colour(ColourEntry::LegendKey));
    drop();
    FixedText description("-");
    if (!text.empty() && text[0] != '\\') description.Append(text.substr(0, text.find('\\')));
    WriteColoured(description.view().substr(0, 80), Colour(ColourEntry::LegendText));
    drop();
  }
}

void Beep() {
  if (Terminal* terminal = ActiveTerminal()) terminal->Bell();
}

}  // namespace quorex
