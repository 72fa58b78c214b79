// The shown overlays form a doubly linked list from the oldest (head) to the newest (tail);
// every member has shown_ set, and older_/newer_ are null at the ends. An overlay may be
// hidden from anywhere in the list, not only the newest end.
#include "console/overlay.h"

namespace quorex {

namespace {

struct OverlayList {
  Overlay* oldest = nullptr;
  Overlay* newest = nullptr;
};

OverlayList& List() {
  static OverlayList list;
  return list;
}

}  // namespace

void Overlay::Show(RedrawProc redraw, void* context) {
  redraw_ = redraw;
  context_ = context;
  if (shown_) return;
  OverlayList& list = List();
  older_ = list.newest;
  newer_ = nullptr;
  if (list.newest != nullptr) {
    list.newest->newer_ = this;
  } else {
    list.oldest = this;
  }
  list.newest = this;
  shown_ = true;
}

void Overlay::Hide() {
  if (!shown_) return;
  OverlayList& list = List();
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
  shown_ = false;
}

void RedrawOverlays() {
  for (Overlay* overlay = List().oldest; overlay != nullptr; overlay = overlay->newer_) {
    if (overlay->redraw_ != nullptr) overlay->redraw_(overlay->context_);
  }
}

}  // namespace quorex
