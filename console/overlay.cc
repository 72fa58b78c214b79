// The shown overlays form a doubly linked list from the oldest (head) to the newest (tail);
// every member has shown_ set, and older_/newer_ are null at the ends. An overlay may be
// hidden from anywhere in the list, not only the newest end.
#include "console/overlay.h"

#include "console/console_context.h"

namespace quorex {

void Overlay::Show(RedrawProc redraw, void* context) {
  redraw_ = redraw;
  context_ = context;
  if (shown_) return;
  ConsoleContext* console = CurrentConsole();
  shown_ = true;
  if (console == nullptr) return;
  list_ = &console->overlays();
  OverlayList& list = *list_;
  older_ = list.newest;
  newer_ = nullptr;
  if (list.newest != nullptr) {
    list.newest->newer_ = this;
  } else {
    list.oldest = this;
  }
  list.newest = this;
}

void Overlay::Hide() {
  if (!shown_) return;
  shown_ = false;
  if (list_ == nullptr) return;
  OverlayList& list = *list_;
  if (older_ != nullptr) {
    older_->newer_ = newer_;
  } else {
    list.oldest = newer_;
  }
  if (newer_ != nullptr) {
    newer_->older_ = older_;
  } else {
    list.newest = older_;
  }
  older_ = newer_ = nullptr;
  list_ = nullptr;
}

void RedrawOverlays() {
  ConsoleContext* console = CurrentConsole();
  if (console == nullptr) return;
  for (Overlay* overlay = console->overlays().oldest; overlay != nullptr;
       overlay = overlay->newer_) {
    if (overlay->redraw_ != nullptr) overlay->redraw_(overlay->context_);
  }
}

}  // namespace quorex
