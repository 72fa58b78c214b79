// The LR(1) tables of the formula grammar: the token kinds, the sixteen rules, the action for
// each parser state and look-ahead token, and the state that follows a reduction. The tables
// are written once, as data, in the grammar's own order; the dense lookup arrays the parser
// indexes are derived from them at compile time. Nothing here has state.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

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

// The right-hand sides the parser reduces, numbered 1 to 16:
//   1 E -> E + T        5 T -> T / F        9 G -> - H              13 K -> cell
//   2 E -> E - T        6 T -> F           10 G -> H                14 K -> ( E )
//   3 E -> T            7 F -> G ^ F       11 H -> cell range cell  15 K -> number
//   4 T -> T * F        8 F -> G           12 H -> K                16 K -> function ( E )
struct Rule {
  Symbol symbol;   // the left-hand side
  uint8_t length;  // stack entries on the right-hand side
  // True when the rule computes a value; a rule without is a one-entry rule that keeps it.
  constexpr bool Computes(int rule) const { return length != 1 || rule == 13; }
};
inline constexpr std::array<Rule, Rules + 1> kRules = {{
    {Symbol::E, 0},  // no rule 0
    {Symbol::E, 3},
    {Symbol::E, 3},
    {Symbol::E, 1},
    {Symbol::T, 3},
    {Symbol::T, 3},
    {Symbol::T, 1},
    {Symbol::F, 3},
    {Symbol::F, 1},
    {Symbol::G, 2},
    {Symbol::G, 1},
    {Symbol::H, 3},
    {Symbol::H, 1},
    {Symbol::K, 1},
    {Symbol::K, 3},
    {Symbol::K, 1},
    {Symbol::K, 4},
}};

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
constexpr Action ReduceBy(int rule) { return {Action::Reduce, static_cast<uint8_t>(rule), false}; }
constexpr Action Fail(int error, bool back = false) {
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
     Fail(3, true)},
    {{1}, {{TK::End, AcceptAll}, {TK::Plus, ShiftTo(12)}, {TK::Minus, ShiftTo(13)}}, Fail(4, true)},
    {{2}, {{TK::Times, ShiftTo(14)}, {TK::Divide, ShiftTo(15)}}, ReduceBy(3)},
    {{3}, {}, ReduceBy(6)},
    {{4}, {{TK::Power, ShiftTo(16)}}, ReduceBy(8)},
    {{5},
     {{TK::Number, ShiftTo(10)},
      {TK::Cell, ShiftTo(7)},
      {TK::Function, ShiftTo(11)},
      {TK::OpenParen, ShiftTo(9)}},
     Fail(3)},
    {{6}, {}, ReduceBy(10)},
    {{7}, {{TK::Range, ShiftTo(18)}}, ReduceBy(13)},
    {{8}, {}, ReduceBy(12)},
    {{10}, {}, ReduceBy(15)},
    {{11}, {{TK::OpenParen, ShiftTo(20)}}, Fail(5)},
    {{17}, {}, ReduceBy(9)},
    {{18}, {{TK::Cell, ShiftTo(26)}}, Fail(6)},
    {{19},
     {{TK::Plus, ShiftTo(12)}, {TK::Minus, ShiftTo(13)}, {TK::CloseParen, ShiftTo(27)}},
     Fail(7)},
    {{21}, {{TK::Times, ShiftTo(14)}, {TK::Divide, ShiftTo(15)}}, ReduceBy(1)},
    {{22}, {{TK::Times, ShiftTo(14)}, {TK::Divide, ShiftTo(15)}}, ReduceBy(2)},
    {{23}, {}, ReduceBy(4)},
    {{24}, {}, ReduceBy(5)},
    {{25}, {}, ReduceBy(7)},
    {{26}, {}, ReduceBy(11)},
    {{27}, {}, ReduceBy(14)},
    {{28},
     {{TK::Plus, ShiftTo(12)}, {TK::Minus, ShiftTo(13)}, {TK::CloseParen, ShiftTo(29)}},
     Fail(7)},
    {{29}, {}, ReduceBy(16)},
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
        action.length = kRules[action.argument].length;
        action.symbol = kRules[action.argument].symbol;
        action.computes = kRules[action.argument].Computes(action.argument);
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
