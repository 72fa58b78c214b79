#include "console/message_line.h"

#include <string>
#include <vector>

#include "base/text_conv.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace quorex {

void ShowError(std::string_view message) {
  VirtualScreen& buffer = ScreenBuffer();
  const int row = screenInfo.rows;
  const std::vector<ScreenCell> saved = buffer.ReadRow(row, 1, screenInfo.columns);
  const std::string text = std::string(message) + ". " + "Press ESC.";
  WriteLine(CentreText(text, screenInfo.columns - 1), 1, row, Colour(ColourEntry::ErrorLine));
  Beep();
  while (GetKey() != Key::Esc) {
  }
  buffer.WriteRow(row, 1, saved);
}

void ShowProgress(std::string_view message) {
  WriteLine(std::string(message) + "...", 1, screenInfo.rows - 1, Colour(ColourEntry::Progress));
  PresentScreen();
}

void ClearProgress() { ClearToEol(1, screenInfo.rows - 1, Colour(ColourEntry::Progress)); }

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
