// FormulaScanner: the tokens of a formula text, read one at a time at a position. It reads the
// arithmetic language's tokens exactly as the table parser's scanner does (numbers, cell
// references, ".." and ':', + - * / ^, parentheses, the ten functions, and a bad character of
// length 0), and beside them the tokens of the extended language: ',' between arguments, the
// comparisons = <> < > <= >=, and every other function name of the function table (the longest
// known name first). It owns nothing; the text belongs to the caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/real.h"
#include "cells/cell_pos.h"
#include "formula/function_table.h"

namespace quorex {

enum class Token : uint8_t {
  Plus, Minus, Times, Divide, Power, Range, OpenParen, CloseParen, Number, Cell, Function,
  End, Bad,
  // The extended language's tokens.
  Comma, Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual,
};

class FormulaScanner {
 public:
  // Readies the scanner for a text (which must live while it is scanned) and a sheet's limits;
  // the position goes to 1.
  void Start(std::string_view text, uint16_t maxColumn, uint16_t maxRow) {
    chars_ = text.data();
    length_ = static_cast<uint16_t>(text.size());
    maxColumn_ = maxColumn;
    maxRow_ = maxRow;
    position = 1;
  }

  // Reads the token at `position` (blanks skipped) into token and tokenLength, its value into
  // number (with converted false for a number that does not convert), cell or function, and
  // moves `position` past it. A bad character, and a name that is neither a function nor a
  // cell, give Bad with length 0 and leave `position` at it.
  inline void Scan();

  // True when the token just scanned belongs to the extended language only.
  bool Extended() const {
    return token >= Token::Comma || (token == Token::Function && !IsArithmeticFunction(function));
  }

  uint16_t position = 1;  // from 1: the first character after the token just scanned
  Token token = Token::End;
  uint16_t tokenLength = 0;
  Real number = 0;
  bool converted = true;
  CellPos cell;
  FunctionId function = FunctionId::Abs;

 private:
  void ScanOperand(std::size_t i);

  const char* chars_ = nullptr;
  uint16_t length_ = 0;
  uint16_t maxColumn_ = 0;
  uint16_t maxRow_ = 0;
};

namespace scanner_tables {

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
inline constexpr std::array<Token, 256> kSingleCharTokens = MakeSingleCharTokens();

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace scanner_tables

inline void FormulaScanner::Scan() {
  using scanner_tables::IsDigit;
  using scanner_tables::kSingleCharTokens;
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

// True when the text holds a token of the extended language from index `from` (from 1) on:
// tokens are read to the end, a bad character skipped.
bool HasExtendedToken(std::string_view text, uint16_t from, uint16_t maxColumn, uint16_t maxRow);

// True when the text calls a function whose value changes without any cell changing (@TODAY,
// @NOW, @RAND): such a formula is to be computed again at every recalculation. The text is a
// formula cell's text (without a leading '+' or '='); its tokens are read to the end.
bool FormulaIsVolatile(std::string_view text, uint16_t maxColumn, uint16_t maxRow);

}  // namespace quorex
