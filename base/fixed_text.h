// FixedText: a text of at most one screen row (255 characters) in storage of its own. Nothing
// here allocates, so what reports a lack of memory (the error line, the prompts, the message
// line) can build its texts when no memory is left. Appending past the capacity cuts the text.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorex {

class FixedText {
 public:
  // The most characters a text holds: the widest screen row.
  static constexpr std::size_t Capacity = 255;

  FixedText() = default;
  explicit FixedText(std::string_view text) { Append(text); }

  // Appends as much of `text` as still fits.
  FixedText& Append(std::string_view text) {
    const std::size_t n = std::min(text.size(), Capacity - size_);
    std::copy_n(text.data(), n, chars_ + size_);
    size_ = static_cast<uint8_t>(size_ + n);
    return *this;
  }
  // Appends `count` copies of `c`, as many as still fit.
  FixedText& Append(std::size_t count, char c) {
    const std::size_t n = std::min(count, Capacity - size_);
    std::fill_n(chars_ + size_, n, c);
    size_ = static_cast<uint8_t>(size_ + n);
    return *this;
  }

  // Appends the decimal digits of `value` ('-' in front when negative).
  FixedText& AppendNumber(int64_t value) {
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    return Append(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
  }

  std::string_view view() const { return {chars_, size_}; }
  operator std::string_view() const { return view(); }  // NOLINT: a view of the text
  // A string of its own: this asks for memory (where the caller keeps the text).
  operator std::string() const { return std::string(view()); }  // NOLINT: a copy of the text

  friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }
  // Joined with another text into a string of its own (asks for memory).
  friend std::string operator+(const FixedText& a, std::string_view b) {
    std::string joined(a.view());
    return joined.append(b);
  }
  friend std::string operator+(std::string_view a, const FixedText& b) {
    std::string joined(a);
    return joined.append(b.view());
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  char chars_[Capacity] = {};
  uint8_t size_ = 0;
};

// Exactly n characters (n from 0 to 255): the text cut to n, or extended to n with `c`.
inline FixedText FilledText(std::string_view text, char c, int n) {
  const auto width = static_cast<std::size_t>(std::clamp(n, 0, 255));
  FixedText out(text.substr(0, std::min(text.size(), width)));
  out.Append(width - out.size(), c);
  return out;
}

// (n - length) div 2 blanks, the text, blanks up to n characters (n from 0 to 255); a longer
// text gives its first n.
inline FixedText CentredText(std::string_view text, int n) {
  const auto width = static_cast<std::size_t>(std::clamp(n, 0, 255));
  FixedText out;
  if (text.size() >= width) return out.Append(text.substr(0, width)), out;
  out.Append((width - text.size()) / 2, ' ');
  out.Append(text);
  out.Append(width - out.size(), ' ');
  return out;
}

}  // namespace quorex
