// The bottom two rows of the screen: the progress message on row rows - 1, the key legend on
// row rows, the error line that covers the legend while it waits for ESC, and the bell.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/show_error.h"

namespace quorex {

// Shows message + ". " + "Press ESC." centred in columns - 1 positions on the bottom row in
// ColourEntry::ErrorLine, beeps, discards keys until ESC, then puts the bottom row back
// exactly as it was. A size change meanwhile (RedrawOverlays) shows the error again on the new bottom row, and
// ESC then puts back the row the redraw drew there. It is the ShowErrorAndWait
// (base/show_error.h) the application hands down to code that tells of errors as it meets them.
void ShowError(std::string_view message);

// How long a command works before its progress message is sent to the terminal, so that
// fast commands never flicker.
inline constexpr int64_t ProgressDelayMs = 100;

// Shows message + "..." at column 1 of row rows - 1 in ColourEntry::Progress. It is presented
// at once when the command has already worked ProgressDelayMs (BusyMilliseconds), otherwise
// by the first ProgressTick after that (or the next key read).
void ShowProgress(std::string_view message);

// Called often by the work a progress message stands for (cheap: it looks at the clock only
// now and then): presents the message once the command has worked ProgressDelayMs.
void ProgressTick();

// Blanks row rows - 1 in ColourEntry::Progress; a message not yet presented never will be.
void ClearProgress();

// Draws the key legend on the bottom row. The text is a list of items ended by '\', taken in
// pairs: a key name (ColourEntry::LegendKey) and a description (LegendText, "-" in front; "-"
// alone when empty), each pair after one blank.
void DrawLegend(std::string_view text);

// Rings the terminal bell; does not wait.
void Beep();

}  // namespace quorex
