#include "io/delimited_dialect.h"

#include <array>
#include <cstddef>
#include <string>

#include "io/number_text.h"

namespace quorex {
namespace {

// The delimiters a file may use, in the order a tie is decided.
constexpr std::array<char, 4> Candidates = {'\t', ';', ',', '|'};
constexpr std::size_t SniffLines = 20;
constexpr std::size_t SniffBytes = 64 * 1024;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

DelimitedDialect SniffDialect(std::string_view text) {
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
  // A line cut off at the end of the part looked at counts for nothing.
  const bool cut = text.size() > SniffBytes;
  if (cut) text = text.substr(0, SniffBytes);

  // Per candidate: the count on the first non-empty line, whether every later line had the
  // same, and on how many lines it stood at all.
  std::array<std::size_t, Candidates.size()> first{}, onLines{};
  std::array<bool, Candidates.size()> same;
  same.fill(true);
  std::array<std::size_t, Candidates.size()> count{};
  std::size_t lines = 0;
  bool quoted = false, lineHasText = false;
  auto endLine = [&] {
    if (!lineHasText) return;
    for (std::size_t c = 0; c < Candidates.size(); ++c) {
      if (count[c] > 0) ++onLines[c];
      if (lines == 0) {
        first[c] = count[c];
      } else if (count[c] != first[c]) {
        same[c] = false;
      }
      count[c] = 0;
    }
    ++lines;
    lineHasText = false;
  };
  for (std::size_t i = 0; i < text.size() && lines < SniffLines; ++i) {
    const char ch = text[i];
    if (ch == '"') {
      quoted = !quoted;  // a doubled quote turns it back at once
      lineHasText = true;
      continue;
    }
    if (quoted) continue;
    if (ch == '\n' || ch == '\r') {
      endLine();
      continue;
    }
    lineHasText = true;
    for (std::size_t c = 0; c < Candidates.size(); ++c) {
      if (ch == Candidates[c]) ++count[c];
    }
  }
  if (lines < SniffLines && !cut) endLine();

  DelimitedDialect dialect;
  std::size_t best = Candidates.size();
  for (std::size_t c = 0; c < Candidates.size() && best == Candidates.size(); ++c) {
    if (same[c] && first[c] > 0) best = c;
  }
  if (best == Candidates.size()) {
    std::size_t most = 0;
    for (std::size_t c = 0; c < Candidates.size(); ++c) {
      if (onLines[c] > most) {
        most = onLines[c];
        best = c;
      }
    }
  }
  if (best != Candidates.size()) dialect.delimiter = Candidates[best];
  dialect.decimalComma = dialect.delimiter != ',';
  return dialect;
}

std::optional<Real> ReadDecimalCommaNumber(std::string_view field) {
  const std::size_t comma = field.find(',');
  if (comma == std::string_view::npos || field.find(',', comma + 1) != std::string_view::npos ||
      field.find('.') != std::string_view::npos) {
    return std::nullopt;
  }
  // Digits on both sides of the comma: ",5" and "1," stay texts.
  const auto digit = [&](std::size_t i) {
    return i < field.size() && field[i] >= '0' && field[i] <= '9';
  };
  if (comma == 0 || !digit(comma - 1) || !digit(comma + 1)) return std::nullopt;
  std::string point(field);
  point[comma] = '.';
  return ReadSignedNumber(point);
}

}  // namespace quorex
