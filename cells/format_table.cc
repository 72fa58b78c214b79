// Invariant: no two ranges share a cell, and every range has normalised corners.
#include "cells/format_table.h"

#include <algorithm>

#include "cells/object_stream.h"

namespace quorex {

// One chain is enough, as the hash is the same for every position: a lookup tests containment,
// which no hash of a position could narrow down.
FormatTable::FormatTable() : KeyedTable(1) {}

bool FormatTable::SetFormat(CellPos topLeft, CellPos bottomRight, CellFormat format) {
  if (!ClearFormats(topLeft, bottomRight)) return false;
  return AddRange(FormatRange{topLeft, bottomRight, format});
}

// Add takes its key and entry from curKey and curEntry, so each call overwrites both. It does not
// look for overlaps; callers make sure the block is free.
bool FormatTable::AddRange(const FormatRange& range) {
  curKey = range.topLeft;
  curEntry = range;
  return Add();
}

bool FormatTable::ClearFormats(CellPos s, CellPos e) {
  HashNode* next = nullptr;
  for (HashNode* node = First(); node != nullptr; node = next) {
    // The successor is noted first: this range may be deleted, and the parts added back are
    // appended at the end, where the walk reaches them and leaves them (they lie outside).
    next = node->next;
    // A copy, because Delete frees the node while the corners and format are still needed for the
    // parts.
    const FormatRange r = *EntryOf(node);
    const CellPos a = r.topLeft;
    const CellPos b = r.bottomRight;
    if (!(a.col <= e.col && s.col <= b.col && a.row <= e.row && s.row <= b.row)) continue;
    // The ranges are disjoint, so the top left corner finds exactly this one. The key is set anew
    // for each range, since AddRange changes it.
    curKey = a;
    Delete();
    // Left and right parts cover just the rows shared with the cleared block; the full height
    // would make them overlap the parts above and below.
    const uint16_t midTop = std::max(a.row, s.row);
    const uint16_t midBottom = std::min(b.row, e.row);
    const FormatRange parts[4] = {
        {a, {b.col, static_cast<uint16_t>(s.row - 1)}, r.format},                    // above
        {{a.col, static_cast<uint16_t>(e.row + 1)}, b, r.format},                    // below
        {{a.col, midTop}, {static_cast<uint16_t>(s.col - 1), midBottom}, r.format},  // left
        {{static_cast<uint16_t>(e.col + 1), midTop}, {b.col, midBottom}, r.format},  // right
    };
    // A part's corners are meaningful only if its flag is set; otherwise they may be reversed or
    // wrapped around, as s.row - 1 is for row 0.
    const bool wanted[4] = {a.row<s.row, b.row> e.row, a.col<s.col, b.col> e.col};
    for (int i = 0; i < 4; ++i) {
      if (!wanted[i]) continue;
      if (!AddRange(parts[i])) return false;
    }
  }
  return true;
}

bool FormatTable::CopyFrom(const FormatTable& source) {
  bool copied = true;
  source.VisitNodes([&](const HashNode* node) {
    if (!copied) return;
    // No clearing is needed, as the source's ranges are already disjoint, and appending keeps
    // their order.
    copied = AddRange(*EntryOf(node));
  });
  return copied;
}

std::optional<CellFormat> FormatTable::FormatAt(CellPos pos) const {
  curKey = pos;
  const HashNode* node = Find();
  if (node == nullptr) return std::nullopt;
  return EntryOf(node)->format;
}

int32_t FormatTable::Load(ObjectStream& stream, int32_t count) {
  int32_t dropped = 0;
  for (int32_t i = 0; i < count && stream.status() == StreamStatus::Ok; ++i) {
    CellPos topLeft, bottomRight;
    topLeft.col = stream.ReadWord();
    topLeft.row = stream.ReadWord();
    bottomRight.col = stream.ReadWord();
    bottomRight.row = stream.ReadWord();
    const CellFormat format(stream.ReadByte());
    // A range cut short by a stream error is discarded and not counted as dropped.
    if (stream.status() != StreamStatus::Ok) break;
    if (topLeft.col == 0 || topLeft.row == 0 || bottomRight.col < topLeft.col ||
        bottomRight.row < topLeft.row) {
      ++dropped;  // damaged: dropped
      continue;
    }
    // Where ranges in the stream overlap, the later one wins the shared cells.
    if (!SetFormat(topLeft, bottomRight, format)) {
      stream.Error(StreamStatus::NoMemory, 0);
      break;
    }
  }
  return dropped;
}

// The fields go out in the order Load reads them. The number of ranges is not written here, though
// Load must be given it.
void FormatTable::Store(ObjectStream& stream) {
  for (const FormatRange* range = FirstRange(); range != nullptr; range = NextRange()) {
    stream.WriteWord(range->topLeft.col);
    stream.WriteWord(range->topLeft.row);
    stream.WriteWord(range->bottomRight.col);
    stream.WriteWord(range->bottomRight.row);
    stream.WriteByte(range->format.byte);
  }
}

}  // namespace quorex
