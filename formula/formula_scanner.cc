/*
 * Reads the tokens that the inline Scan does not settle itself, and answers two yes-or-no
 * questions about a whole text. Scan skips blanks and hands over the index of the token's first
 * character; ScanOperand picks a branch by that character and leaves the result in the public
 * fields. The two free functions each run a scanner of their own until the answer is known or End
 * comes.
 */
#include "formula/formula_scanner.h"

#include <array>
#include <optional>

#include "cells/cell_name.h"
#include "formula/decimal_number.h"

namespace quorex {
namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// The index i counts from 0 and must lie inside the text, as chars_[i] is read unchecked.
void FormulaScanner::ScanOperand(std::size_t i) {
  const std::size_t start = i;
  const char c = chars_[i];
  const std::string_view view(chars_, length_);
  if (IsDigit(c) || c == '.') {
    // Tested before numbers, so that ".." becomes a Range while ".5" goes on as a number.
    if (c == '.' && i + 1 < length_ && chars_[i + 1] == '.') {
      token = Token::Range;
      i += 2;
    } else {
      const std::size_t end = NumberTokenEnd(view, i);
      if (end == i) {
        token = Token::Bad;
      } else {
        token = Token::Number;
        const std::optional<Real> value = ReadDecimal(view.substr(i, end - i));
        // A number that does not convert is still a Number token, with value 0 and converted
        // false, so the syntax is unaffected.
        number = value.value_or(0);
        converted = value.has_value();
        i = end;
      }
    }
  } else if (c == '@') {
    token = Token::Bad;
    if (const FunctionEntry* entry = FunctionNameAt(view, i); entry != nullptr) {
      token = Token::Function;
      function = entry->id;
      i += entry->name.size();
    }
  } else if (IsLetter(c)) {
    token = Token::Bad;
    const CellName name = ParseCellName(view, static_cast<int>(i + 1), maxColumn_, maxRow_);
    if (name.ok) {
      token = Token::Cell;
      cell = name.pos;
      i += static_cast<std::size_t>(name.length);
    }
  } else if (c == '<') {
    token = Token::Less;
    ++i;
    // The longer operator wins: "<>" is one NotEqual, but "< >" gives Less and then Greater.
    if (i < length_ && chars_[i] == '>') {
      token = Token::NotEqual;
      ++i;
    } else if (i < length_ && chars_[i] == '=') {
      token = Token::LessEqual;
      ++i;
    }
  } else if (c == '>') {
    token = Token::Greater;
    ++i;
    if (i < length_ && chars_[i] == '=') {
      token = Token::GreaterEqual;
      ++i;
    }
  } else {
    token = Token::Bad;  // any other character
  }
  // Bad leaves i at start, hence length 0; "A1" at index 0 gives position 3 and length 2.
  position = static_cast<uint16_t>(i + 1);
  tokenLength = static_cast<uint16_t>(i - start);
}

bool HasExtendedToken(std::string_view text, uint16_t from, uint16_t maxColumn, uint16_t maxRow) {
  FormulaScanner scanner;
  scanner.Start(text, maxColumn, maxRow);
  scanner.position = from;
  for (;;) {
    scanner.Scan();
    if (scanner.token == Token::End) return false;
    if (scanner.Extended()) return true;
    // Bad does not move the position, so without this step the loop would never end.
    if (scanner.token == Token::Bad) ++scanner.position;
  }
}

bool FormulaIsVolatile(std::string_view text, uint16_t maxColumn, uint16_t maxRow) {
  FormulaScanner scanner;
  scanner.Start(text, maxColumn, maxRow);
  for (;;) {
    scanner.Scan();
    if (scanner.token == Token::End) return false;
    if (scanner.token == Token::Function && FunctionOf(scanner.function).isVolatile) return true;
    if (scanner.token == Token::Bad) ++scanner.position;
  }
}

}  // namespace quorex
