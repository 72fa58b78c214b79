// Overlays: what stands on the message line or the bottom row while the program waits for a
// key there (a menu, a prompt and its editor field, a question, the error line). A full
// redraw of the screen after a size change knows only the title, the windows and the legend;
// it then calls RedrawOverlays, and every overlay still shown draws itself again at its new
// place, the oldest first, so that nested ones (an error line over a prompt over a menu) end
// up as they were.
//
// An overlay is shown from its construction (or Show) until its destruction (or Hide), in the
// list of the console context installed when it was shown (console/console_context.h): each
// console redraws only its own. The list is intrusive: showing and hiding never allocate, so
// the error line that reports a failed allocation can use it. Single-threaded, like all
// drawing.
#pragma once

#include <utility>

namespace quorex {

class Overlay;

// The overlays shown on one console, from the oldest to the newest; a part of its context.
struct OverlayList {
  Overlay* oldest = nullptr;
  Overlay* newest = nullptr;
};

class Overlay {
 public:
  // Draws the overlay at its place for the current screen size.
  using RedrawProc = void (*)(void* context);

  Overlay() = default;
  // Shown at once.
  Overlay(RedrawProc redraw, void* context) { Show(redraw, context); }
  ~Overlay() { Hide(); }
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  // Makes the overlay the newest shown one of the installed console (an overlay already shown
  // keeps its place and takes the new procedure). Without a console it is shown nowhere.
  void Show(RedrawProc redraw, void* context);
  // Takes the overlay out of the list; nothing when it is not shown.
  void Hide();
  bool shown() const { return shown_; }

 private:
  friend void RedrawOverlays();

  RedrawProc redraw_ = nullptr;
  void* context_ = nullptr;
  OverlayList* list_ = nullptr;  // the list it is in, while shown on a console
  Overlay* older_ = nullptr;
  Overlay* newer_ = nullptr;
  bool shown_ = false;
};

// An overlay that runs a callable (a lambda drawing the overlay) for its redraw:
//   const ScopedOverlay question([&] { WriteAt(text, 1, Row(), colour); });
template <class Draw>
class ScopedOverlay {
 public:
  explicit ScopedOverlay(Draw draw) : draw_(std::move(draw)), overlay_(&Call, this) {}
  ScopedOverlay(const ScopedOverlay&) = delete;
  ScopedOverlay& operator=(const ScopedOverlay&) = delete;

 private:
  static void Call(void* self) { static_cast<ScopedOverlay*>(self)->draw_(); }

  Draw draw_;
  Overlay overlay_;
};

// Draws every overlay shown on the installed console again, the oldest first. Called after
// the whole screen was redrawn for a new size.
void RedrawOverlays();

}  // namespace quorex
