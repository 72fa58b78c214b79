// The LR(1) tables of the formula grammar: the token kinds, the sixteen rules, the action for
// each parser state and look-ahead token, and the state that follows a reduction. The tables
// are written once, as data, in the grammar's own order; the dense lookup arrays the parser
// indexes are derived from them at compile time. Nothing here has state.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "formula/syntax_error.h"

namespace quorex {

// Kinds of the look-ahead token.
enum class TokenKind : uint8_t {
  Plus = 0,
  Minus = 1,
  Times = 2,
  Divide = 3,
  Power = 4,
  Range = 5,  // ".." or ":"
  OpenParen = 6,
  CloseParen = 7,
  Number = 8,
  Cell = 9,
  Function = 10,
  End = 11,
  Bad = 12,  // a bad character or an unreadable name
};
inline constexpr int TokenKinds = 13;
// Rows of the dense tables are padded to this many tokens so that an entry's address is a
// shift and an add away from the state.
inline constexpr int TokenSlots = 16;

// The grammar's non-terminals, in rule order.
enum class Symbol : uint8_t { E, T, F, G, H, K };
inline constexpr int Symbols = 6;

inline constexpr int ParserStates = 30;
inline constexpr int Rules = 16;

// The rules the parser reduces by, numbered 1 to 16 in the grammar's order.
enum class Rule : uint8_t {
  Add = 1,         // E -> E + T
  Subtract = 2,    // E -> E - T
  EFromT = 3,      // E -> T
  Multiply = 4,    // T -> T * F
  Divide = 5,      // T -> T / F
  TFromF = 6,      // T -> F
  Power = 7,       // F -> G ^ F
  FFromG = 8,      // F -> G
  Negate = 9,      // G -> - H
  GFromH = 10,     // G -> H
  BlockSum = 11,   // H -> cell range cell
  HFromK = 12,     // H -> K
  CellValue = 13,  // K -> cell
  Parens = 14,     // K -> ( E )
  Number = 15,     // K -> number
  Call = 16,       // K -> function ( E )
};

// The shape of a rule: its left-hand side and the length of its right-hand side.
struct Production {
  Symbol symbol;   // the left-hand side
  uint8_t length;  // stack entries on the right-hand side
  // True when the rule computes a value; a rule without is a one-entry rule that keeps it.
  constexpr bool Computes(Rule rule) const { return length != 1 || rule == Rule::CellValue; }
};
// Indexed by the rule's number.
inline constexpr std::array<Production, Rules + 1> kProductions = {{
    {Symbol::E, 0},  // no rule 0
    {Symbol::E, 3},  // Add
    {Symbol::E, 3},  // Subtract
    {Symbol::E, 1},  // EFromT
    {Symbol::T, 3},  // Multiply
    {Symbol::T, 3},  // Divide
    {Symbol::T, 1},  // TFromF
    {Symbol::F, 3},  // Power
    {Symbol::F, 1},  // FFromG
    {Symbol::G, 2},  // Negate
    {Symbol::G, 1},  // GFromH
    {Symbol::H, 3},  // BlockSum
    {Symbol::H, 1},  // HFromK
    {Symbol::K, 1},  // CellValue
    {Symbol::K, 3},  // Parens
    {Symbol::K, 1},  // Number
    {Symbol::K, 4},  // Call
}};
constexpr const Production& ProductionOf(Rule rule) {
  return kProductions[static_cast<std::size_t>(rule)];
}

// One parser action. For a shift, `argument` is the new state; for a reduction, the rule
// (the dense table also carries the rule's length and symbol, so that a reduction needs no
// second lookup); for an error, the error number, with `back` telling whether the scanning
// position goes back to the first character of the look-ahead token.
struct alignas(8) Action {
  enum Kind : uint8_t { Error, Shift, Reduce, Accept };
  Kind kind = Error;
  uint8_t argument = 0;
  bool back = false;
  uint8_t length = 0;
  Symbol symbol = Symbol::E;
  bool computes = false;  // a reduction with arithmetic or a cell lookup
};

constexpr Action ShiftTo(int state) { return {Action::Shift, static_cast<uint8_t>(state), false}; }
constexpr Action ReduceBy(Rule rule) { return {Action::Reduce, static_cast<uint8_t>(rule), false}; }
constexpr Action Fail(SyntaxError error, bool back = false) {
  return {Action::Error, static_cast<uint8_t>(error), back};
}
inline constexpr Action AcceptAll{Action::Accept, 0, false};

namespace parse_tables {

struct TokenAction {
  TokenKind token;
  Action action;
};

// A row of the action table: the states it applies to, the actions for named tokens and the
// action for every other token.
struct ActionRow {
  std::initializer_list<int> states;
  std::initializer_list<TokenAction> actions;
  Action otherwise;
};

using TK = TokenKind;

// The action table, by state: after the start, '(', an operator or a function's '(' an operand
// must follow; the other states wait for an operator or reduce what they hold.
inline constexpr ActionRow kActionRows[] = {
    {{0, 9, 12, 13, 14, 15, 16, 20},
     {{TK::Number, ShiftTo(10)},
      {TK::Cell, ShiftTo(7)},
      {TK::Function, ShiftTo(11)},
      {TK::Minus, ShiftTo(5)},
      {TK::OpenParen, ShiftTo(9)}},
     Fail(SyntaxError::ExpectedExpression, true)},
    {{1},
     {{TK::End, AcceptAll}, {TK::Plus, ShiftTo(12)}, {TK::Minus, ShiftTo(13)}},
     Fail(SyntaxError::ExpectedOperator, true)},
    {{2}, {{TK::Times, ShiftTo(14)}, {TK::Divide, ShiftTo(15)}}, ReduceBy(Rule::EFromT)},
    {{3}, {}, ReduceBy(Rule::TFromF)},
    {{4}, {{TK::Power, ShiftTo(16)}}, ReduceBy(Rule::FFromG)},
    {{5},
     {{TK::Number, ShiftTo(10)},
      {TK::Cell, ShiftTo(7)},
      {TK::Function, ShiftTo(11)},
      {TK::OpenParen, ShiftTo(9)}},
     Fail(SyntaxError::ExpectedExpression)},
    {{6}, {}, ReduceBy(Rule::GFromH)},
    {{7}, {{TK::Range, ShiftTo(18)}}, ReduceBy(Rule::CellValue)},
    {{8}, {}, ReduceBy(Rule::HFromK)},
    {{10}, {}, ReduceBy(Rule::Number)},
    {{11}, {{TK::OpenParen, ShiftTo(20)}}, Fail(SyntaxError::ExpectedOpenParen)},
    {{17}, {}, ReduceBy(Rule::Negate)},
    {{18}, {{TK::Cell, ShiftTo(26)}}, Fail(SyntaxError::ExpectedCell)},
    {{19},
     {{TK::Plus, ShiftTo(12)}, {TK::Minus, ShiftTo(13)}, {TK::CloseParen, ShiftTo(27)}},
     Fail(SyntaxError::ExpectedOperatorOrCloseParen)},
    {{21}, {{TK::Times, ShiftTo(14)}, {TK::Divide, ShiftTo(15)}}, ReduceBy(Rule::Add)},
    {{22}, {{TK::Times, ShiftTo(14)}, {TK::Divide, ShiftTo(15)}}, ReduceBy(Rule::Subtract)},
    {{23}, {}, ReduceBy(Rule::Multiply)},
    {{24}, {}, ReduceBy(Rule::Divide)},
    {{25}, {}, ReduceBy(Rule::Power)},
    {{26}, {}, ReduceBy(Rule::BlockSum)},
    {{27}, {}, ReduceBy(Rule::Parens)},
    {{28},
     {{TK::Plus, ShiftTo(12)}, {TK::Minus, ShiftTo(13)}, {TK::CloseParen, ShiftTo(29)}},
     Fail(SyntaxError::ExpectedOperatorOrCloseParen)},
    {{29}, {}, ReduceBy(Rule::Call)},
};

struct GotoEntry {
  std::initializer_list<int> from;  // states on top after the right-hand side is popped
  int to;
};

struct GotoRow {
  Symbol symbol;
  std::initializer_list<GotoEntry> entries;
};

// The state that follows a reduction, by the produced symbol and the state left on top.
inline constexpr GotoRow kGotoRows[] = {
    {Symbol::E, {{{0}, 1}, {{9}, 19}, {{20}, 28}}},
    {Symbol::T, {{{0, 9, 20}, 2}, {{12}, 21}, {{13}, 22}}},
    {Symbol::F, {{{0, 9, 12, 13, 20}, 3}, {{14}, 23}, {{15}, 24}, {{16}, 25}}},
    {Symbol::G, {{{0, 9, 12, 13, 14, 15, 16, 20}, 4}}},
    {Symbol::H, {{{0, 9, 12, 13, 14, 15, 16, 20}, 6}, {{5}, 17}}},
    {Symbol::K, {{{0, 5, 9, 12, 13, 14, 15, 16, 20}, 8}}},
};

using ActionTable = std::array<std::array<Action, TokenSlots>, ParserStates>;
// 0 marks a pair the grammar never reaches (state 0 is never the target of a goto).
using GotoTable = std::array<std::array<uint8_t, ParserStates>, Symbols>;

constexpr ActionTable MakeActionTable() {
  ActionTable table{};
  for (const ActionRow& row : kActionRows) {
    for (int state : row.states) {
      auto& line = table[static_cast<std::size_t>(state)];
      for (auto& action : line) action = row.otherwise;
      for (const TokenAction& entry : row.actions) {
        line[static_cast<std::size_t>(entry.token)] = entry.action;
      }
      for (auto& action : line) {
        if (action.kind != Action::Reduce) continue;
        const Rule rule = static_cast<Rule>(action.argument);
        action.length = ProductionOf(rule).length;
        action.symbol = ProductionOf(rule).symbol;
        action.computes = ProductionOf(rule).Computes(rule);
      }
    }
  }
  return table;
}

constexpr GotoTable MakeGotoTable() {
  GotoTable table{};
  for (const GotoRow& row : kGotoRows) {
    for (const GotoEntry& entry : row.entries) {
      for (int state : entry.from) {
        table[static_cast<std::size_t>(row.symbol)][static_cast<std::size_t>(state)] =
            static_cast<uint8_t>(entry.to);
      }
    }
  }
  return table;
}

// Unit closures: kUnitClosure[below][state][token] is the state a run of one-entry reductions
// without arithmetic (K -> number, H -> K, G -> H, F -> G, T -> F, E -> T) ends in, starting
// with `state` on top of `below` and `token` ahead. Such reductions keep the entry's value
// and change only its state, and the state beneath stays `below` all along, so the run is one
// step. 0 marks a combination the parser never meets.
using UnitClosureTable =
    std::array<std::array<std::array<uint8_t, TokenSlots>, ParserStates>, ParserStates>;

constexpr UnitClosureTable MakeUnitClosureTable(const ActionTable& actions,
                                                const GotoTable& gotos) {
  UnitClosureTable table{};
  for (std::size_t below = 0; below < ParserStates; ++below) {
    for (std::size_t state = 0; state < ParserStates; ++state) {
      for (std::size_t token = 0; token < TokenKinds; ++token) {
        std::size_t current = state;
        for (int step = 0; step < Symbols && current != 0; ++step) {
          const Action& action = actions[current][token];
          if (action.kind != Action::Reduce || action.computes) break;
          current = gotos[static_cast<std::size_t>(action.symbol)][below];
        }
        table[below][state][token] = static_cast<uint8_t>(current);
      }
    }
  }
  return table;
}

// After a reduction with arithmetic: kGotoClosure[symbol][below][token] is the state the
// produced symbol takes on top of `below` (kGotos), carried on through the unit closure.
using GotoClosureTable =
    std::array<std::array<std::array<uint8_t, TokenSlots>, ParserStates>, Symbols>;

constexpr GotoClosureTable MakeGotoClosureTable(const GotoTable& gotos,
                                                const UnitClosureTable& closure) {
  GotoClosureTable table{};
  for (std::size_t symbol = 0; symbol < Symbols; ++symbol) {
    for (std::size_t below = 0; below < ParserStates; ++below) {
      const std::size_t state = gotos[symbol][below];
      for (std::size_t token = 0; token < TokenKinds; ++token) {
        table[symbol][below][token] = state == 0 ? 0 : closure[below][state][token];
      }
    }
  }
  return table;
}

}  // namespace parse_tables

// The dense tables the parser indexes: kActions[state][token], kGotos[symbol][state],
// kUnitClosure[below][state][token] and kGotoClosure[symbol][below][token].
inline constexpr parse_tables::ActionTable kActions = parse_tables::MakeActionTable();
inline constexpr parse_tables::GotoTable kGotos = parse_tables::MakeGotoTable();
inline constexpr parse_tables::UnitClosureTable kUnitClosure =
    parse_tables::MakeUnitClosureTable(kActions, kGotos);
inline constexpr parse_tables::GotoClosureTable kGotoClosure =
    parse_tables::MakeGotoClosureTable(kGotos, kUnitClosure);

}  // namespace quorex
