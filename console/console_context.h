// ConsoleContext: the console's whole state in one object, made by its owner and handed in:
// the terminal backend and the clock (neither owned), the screen state (ScreenInfo: geometry,
// adapter class, colours, the screen buffer, the chosen height, the resize handler), the
// keyboard's buffer of keys read ahead, the overlays shown on the message line and the bottom
// row (console/overlay.h), the progress message not yet presented (console/message_line.h),
// and the allocation-failure handler that is in force while it lives. The program makes one on
// main's frame from the curses backend and the system's clock (app/main.cc); a screen test makes
// its own from a scripted terminal, which is its clock too (ScriptedConsole,
// console/test_console.h).
//
// Making a context installs it, and destroying it installs again the one it replaced, so
// contexts nest and the innermost is the current one. The console's drawing, key reading,
// message line and prompts work on the installed context (CurrentConsole); there is no other
// console object, and nothing is copied in or out of one.
#pragma once

#include <optional>

#include "base/clock.h"
#include "base/memory.h"
#include "console/keyboard.h"
#include "console/overlay.h"
#include "console/screen.h"

namespace quorex {

class Terminal;

// A progress message drawn but not yet presented, and the calls of ProgressTick since it last
// looked at the clock (console/message_line.h).
struct PendingProgress {
  bool pending = false;
  unsigned ticks = 0;
};

// What a context is made with besides its terminal.
struct ConsoleOptions {
  // The clock the work between key reads is timed by; null for the system's steady clock.
  Clock* clock = nullptr;
  // The allocation-failure handler in force while the context lives (base/memory.h); the one
  // before comes back with the context's end. None: the handler is left as it is.
  std::optional<AllocFailHandler> allocFailHandler;
};

class ConsoleContext {
 public:
  // Makes `terminal` the context's backend (it must outlive the context, and at the program's
  // end the context: the end-of-program hook restores it), fills the screen state from it
  // (console/screen.h, ScreenInfo::Init), installs the allocation-failure handler when one is
  // given, installs the context and starts timing the work before the first key.
  explicit ConsoleContext(Terminal& terminal, const ConsoleOptions& options = {});
  // Installs again the context and the allocation-failure handler it replaced.
  ~ConsoleContext();
  ConsoleContext(const ConsoleContext&) = delete;
  ConsoleContext& operator=(const ConsoleContext&) = delete;

  Terminal& terminal() const { return terminal_; }
  Clock& clock() const { return clock_; }
  ScreenInfo& screen() { return screen_; }
  const ScreenInfo& screen() const { return screen_; }
  KeyboardState& keyboard() { return keyboard_; }
  OverlayList& overlays() { return overlays_; }
  PendingProgress& progress() { return progress_; }

 private:
  Terminal& terminal_;
  Clock& clock_;
  ScreenInfo screen_;
  KeyboardState keyboard_;
  OverlayList overlays_;
  PendingProgress progress_;
  ConsoleContext* previous_;
  std::optional<AllocFailHandler> previousHandler_;
};

// The installed context, or nullptr when there is none (a program or test that shows nothing).
ConsoleContext* CurrentConsole();

}  // namespace quorex
