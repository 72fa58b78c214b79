#include "formula/formula_scanner.h"

#include <array>
#include <optional>

#include "cells/cell_name.h"
#include "formula/decimal_number.h"

namespace quorex {
namespace {

// The tokens of one character; Bad for every other character.
constexpr std::array<Token, 256> MakeSingleCharTokens() {
  std::array<Token, 256> table{};
  for (auto& kind : table) kind = Token::Bad;
  table['+'] = Token::Plus;
  table['-'] = Token::Minus;
  table['*'] = Token::Times;
  table['/'] = Token::Divide;
  table['^'] = Token::Power;
  table[':'] = Token::Range;
  table['('] = Token::OpenParen;
  table[')'] = Token::CloseParen;
  table[','] = Token::Comma;
  table['='] = Token::Equal;
  return table;
}
constexpr std::array<Token, 256> kSingleCharTokens = MakeSingleCharTokens();

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

void FormulaScanner::Scan() {
  std::size_t i = position - 1u;  // 0-based index into chars
  while (i < length_ && chars_[i] == ' ') ++i;
  if (i >= length_) {
    position = static_cast<uint16_t>(i + 1);
    token = Token::End;
    tokenLength = 0;
    return;
  }
  const Token single = kSingleCharTokens[static_cast<unsigned char>(chars_[i])];
  if (single != Token::Bad) {
    token = single;
    position = static_cast<uint16_t>(i + 2);
    tokenLength = 1;
    return;
  }
  // Most numbers are short whole numbers: read those at once.
  if (IsDigit(chars_[i])) {
    uint64_t whole = 0;
    std::size_t k = i;
    while (k < length_ && k - i < 18 && IsDigit(chars_[k])) {
      whole = whole * 10 + static_cast<uint64_t>(chars_[k] - '0');
      ++k;
    }
    const char next = k < length_ ? chars_[k] : ' ';
    if (!IsDigit(next) && next != '.' && next != 'E' && next != 'e') {
      token = Token::Number;
      number = static_cast<Real>(static_cast<int64_t>(whole));  // below 10^18: exact
      converted = true;
      position = static_cast<uint16_t>(k + 1);
      tokenLength = static_cast<uint16_t>(k - i);
      return;
    }
  }
  ScanOperand(i);
}

void FormulaScanner::ScanOperand(std::size_t i) {
  const std::size_t start = i;
  const char c = chars_[i];
  const std::string_view view(chars_, length_);
  if (IsDigit(c) || c == '.') {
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
