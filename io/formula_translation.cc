// Both directions work token by token. From a workbook, a small scanner of its syntax reads
// numbers, references, ranges, function names, operators and separators; from this
// program, the formula scanner (formula/formula_scanner.h) reads the text as the parser
// does, and the blocks are then written as ranges, inside SUM where they stand for their sum.
#include "io/formula_translation.h"

#include <cctype>
#include <vector>

#include "base/text_conv.h"
#include "cells/cell_name.h"
#include "cells/cell_pos.h"
#include "formula/formula_scanner.h"
#include "formula/function_table.h"

namespace quorex {
namespace {

struct FunctionCounterpart {
  std::string_view workbook;  // the workbooks' name, upper case
  FunctionId id;              // this program's function
  bool read = true;           // the workbook name reads as this function (false: written only)
};

// Functions that compute the same in both languages. @ROUND rounds ties to even, which no
// workbook function does, so it has none; @SQR(x) squares its argument, as SUMSQ of one
// number does (a block in it is summed first, as everywhere a block stands for its sum).
constexpr FunctionCounterpart FunctionCounterparts[] = {
    {"ABS", FunctionId::Abs},         {"ATAN", FunctionId::Atan},
    {"COS", FunctionId::Cos},         {"EXP", FunctionId::Exp},
    {"LN", FunctionId::Ln},           {"SIN", FunctionId::Sin},
    {"SQRT", FunctionId::Sqrt},       {"TRUNC", FunctionId::Trunc},
    {"SUMSQ", FunctionId::Sqr, false},
    {"SUM", FunctionId::Sum},         {"AVERAGE", FunctionId::Average},
    {"AVERAGE", FunctionId::Avg, false},
    {"MIN", FunctionId::Min},         {"MAX", FunctionId::Max},
    {"COUNT", FunctionId::Count},     {"COUNTA", FunctionId::CountA},
    {"PRODUCT", FunctionId::Product}, {"STDEV", FunctionId::Stdev},
    {"VAR", FunctionId::Var},         {"MEDIAN", FunctionId::Median},
    {"IF", FunctionId::If},           {"AND", FunctionId::And},
    {"OR", FunctionId::Or},           {"NOT", FunctionId::Not},
    {"ISERROR", FunctionId::IsErr},   {"IFERROR", FunctionId::IfErr},
    {"TRUE", FunctionId::True},       {"FALSE", FunctionId::False},
    {"VLOOKUP", FunctionId::VLookup}, {"HLOOKUP", FunctionId::HLookup},
    {"INDEX", FunctionId::Index},     {"MATCH", FunctionId::Match},
    {"CHOOSE", FunctionId::Choose},   {"INT", FunctionId::Int},
    {"MOD", FunctionId::Mod},
    {"PI", FunctionId::Pi},           {"LOG10", FunctionId::Log10},
    {"ASIN", FunctionId::Asin},       {"ACOS", FunctionId::Acos},
    {"TAN", FunctionId::Tan},         {"SIGN", FunctionId::Sign},
    {"PMT", FunctionId::Pmt},         {"PV", FunctionId::Pv},
    {"FV", FunctionId::Fv},           {"NPER", FunctionId::Nper},
    {"NPV", FunctionId::Npv},         {"DATE", FunctionId::Date},
    {"YEAR", FunctionId::Year},       {"MONTH", FunctionId::Month},
    {"DAY", FunctionId::Day},         {"HOUR", FunctionId::Hour},
    {"MINUTE", FunctionId::Minute},
};

// PowerHasNoCounterpart: this program's a^b is an error value for a negative a (it goes
// through logarithms), where the workbooks compute (-2)^2 = 4, and it groups a^b^c from the
// right where they group it from the left; a formula with a power keeps its value.

const FunctionCounterpart* ByWorkbookName(std::string_view name) {
  for (const FunctionCounterpart& f : FunctionCounterparts) {
    if (f.read && f.workbook == name) return &f;
  }
  return nullptr;
}

const FunctionCounterpart* ById(FunctionId id) {
  for (const FunctionCounterpart& f : FunctionCounterparts) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A workbook cell name (with '$' marks left out) as this program's, or "" when it names no
// cell of a 65535 x 65535 sheet.
std::string CellOf(std::string_view name) {
  std::string plain;
  for (const char c : name) {
    if (c != '$') plain += c;
  }
  const CellName cell = ParseCellName(plain, 1, MaxColumns, MaxRows);
  if (!cell.ok || static_cast<std::size_t>(cell.length) != plain.size()) return {};
  return ColumnLetters(cell.pos.col) + std::to_string(cell.pos.row);
}

}  // namespace

std::optional<std::string> FormulaFromWorkbook(std::string_view text, WorkbookSyntax syntax) {
  const bool ods = syntax == WorkbookSyntax::Ods;
  if (ods) {
    if (!text.starts_with("of:")) return std::nullopt;
    text.remove_prefix(3);
  }
  if (text.starts_with("=")) text.remove_prefix(1);
  const char separator = ods ? ';' : ',';
  std::string out;
  int depth = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      ++i;
      continue;
    }
    if (IsDigit(c) || (c == '.' && i + 1 < text.size() && IsDigit(text[i + 1]))) {
      const std::size_t start = i;
      while (i < text.size() && (IsDigit(text[i]) || text[i] == '.')) ++i;
      if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
      }
      out.append(text, start, i - start);
      continue;
    }
    if (ods && c == '[') {
      // [.A1] or [.A1:.B5]; a sheet's name before the '.' refers to another sheet.
      const std::size_t close = text.find(']', i);
      if (close == std::string_view::npos) return std::nullopt;
      std::string_view inside = text.substr(i + 1, close - i - 1);
      const std::size_t colon = inside.find(':');
      std::string_view first = inside.substr(0, colon);
      std::string_view second =
          colon == std::string_view::npos ? std::string_view() : inside.substr(colon + 1);
      if (!first.starts_with(".")) return std::nullopt;
      const std::string a = CellOf(first.substr(1));
      if (a.empty()) return std::nullopt;
      out += a;
      if (colon != std::string_view::npos) {
        if (!second.starts_with(".")) return std::nullopt;
        const std::string b = CellOf(second.substr(1));
        if (b.empty()) return std::nullopt;
        out += "..";
        out += b;
      }
      i = close + 1;
      continue;
    }
    if (IsLetter(c) || c == '$' || c == '_') {
      const std::size_t start = i;
      while (i < text.size() &&
             (IsLetter(text[i]) || IsDigit(text[i]) || text[i] == '$' || text[i] == '_' ||
              text[i] == '.')) {
        ++i;
      }
      std::string word(text.substr(start, i - start));
      std::size_t next = i;
      while (next < text.size() && text[next] == ' ') ++next;
      if (next < text.size() && text[next] == '(') {
        for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const FunctionCounterpart* f = ByWorkbookName(word);
        if (f == nullptr) return std::nullopt;
        out += FunctionOf(f->id).name;
        continue;
      }
      std::string upper = word;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (upper == "TRUE" || upper == "FALSE") {
        out += upper == "TRUE" ? "1" : "0";
        continue;
      }
      if (ods) return std::nullopt;  // ods writes its references in brackets
      const std::string a = CellOf(word);
      if (a.empty()) return std::nullopt;  // a name, or a reference beyond the sheet
      out += a;
      if (i < text.size() && text[i] == ':') {
        const std::size_t second = ++i;
        while (i < text.size() && (IsLetter(text[i]) || IsDigit(text[i]) || text[i] == '$')) ++i;
        const std::string b = CellOf(text.substr(second, i - second));
        if (b.empty()) return std::nullopt;
        out += "..";
        out += b;
      }
      continue;
    }
    switch (c) {
      case '+':
      case '-':
      case '*':
      case '/':
      case '=':
        out += c;
        break;
      case '(':
        ++depth;
        out += c;
        break;
      case ')':
        if (--depth < 0) return std::nullopt;
        out += c;
        break;
      case '<':
      case '>':
        out += c;
        if (i + 1 < text.size() && (text[i + 1] == '=' || (c == '<' && text[i + 1] == '>'))) {
          out += text[++i];
        }
        break;
      default:
        // Texts, %, &, !, and the power ^ (see PowerHasNoCounterpart).
        if (c != separator) return std::nullopt;
        out += ',';
        break;
    }
    ++i;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> FormulaToWorkbook(std::string_view text, WorkbookSyntax syntax) {
  const bool ods = syntax == WorkbookSyntax::Ods;
  // Tokens first, so that a block (cell, range, cell) is known whole.
  struct Item {
    Token token;
    std::string_view text;
    CellPos cell;
    FunctionId function;
  };
  std::vector<Item> items;
  FormulaScanner scanner;
  scanner.Start(text, MaxColumns, MaxRows);
  if (text.starts_with("=")) scanner.position = 2;
  for (;;) {
    scanner.Scan();
    if (scanner.token == Token::End) break;
    if (scanner.token == Token::Bad) return std::nullopt;
    const std::size_t end = scanner.position - 1;
    items.push_back({scanner.token, text.substr(end - scanner.tokenLength, scanner.tokenLength),
                     scanner.cell, scanner.function});
  }
  const auto reference = [&](CellPos pos) {
    return ColumnLetters(pos.col) + std::to_string(pos.row);
  };
  std::string out = ods ? "of:=" : "";
  // Per open parenthesis: whether a block in it is given whole (the function takes ranges)
  // rather than standing for its sum.
  std::vector<bool> rangesTaken{false};
  bool nextOpensCall = false;
  bool callTakesRanges = false;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Item& item = items[k];
    switch (item.token) {
      case Token::Number:
        out += item.text;
        break;
      case Token::Cell: {
        const bool block = k + 2 < items.size() && items[k + 1].token == Token::Range &&
                           items[k + 2].token == Token::Cell;
        if (!block) {
          out += ods ? "[." + reference(item.cell) + "]" : reference(item.cell);
          break;
        }
        const std::string from = reference(item.cell), to = reference(items[k + 2].cell);
        const std::string range = ods ? "[." + from + ":." + to + "]" : from + ":" + to;
        out += rangesTaken.back() ? range : "SUM(" + range + ")";
        k += 2;
        break;
      }
      case Token::Range:
        return std::nullopt;  // a range not between two cells
      case Token::Function: {
        const FunctionCounterpart* f = ById(item.function);
        if (f == nullptr) return std::nullopt;
        out += f->workbook;
        const FunctionEntry& entry = FunctionOf(item.function);
        nextOpensCall = true;
        callTakesRanges = entry.style != ArgumentStyle::Numbers;
        if (k + 1 >= items.size() || items[k + 1].token != Token::OpenParen) {
          out += "()";  // a function without arguments, written without parentheses
          nextOpensCall = false;
        }
        continue;
      }
      case Token::OpenParen:
        rangesTaken.push_back(nextOpensCall && callTakesRanges);
        out += '(';
        break;
      case Token::CloseParen:
        if (rangesTaken.size() <= 1) return std::nullopt;
        rangesTaken.pop_back();
        out += ')';
        break;
      case Token::Plus:
      case Token::Minus:
      case Token::Times:
      case Token::Divide:
        out += item.text;
        break;
      case Token::Power:
        return std::nullopt;  // see PowerHasNoCounterpart
      case Token::Comma:
        out += ods ? ';' : ',';
        break;
      case Token::Equal:
      case Token::NotEqual:
      case Token::Less:
      case Token::Greater:
      case Token::LessEqual:
      case Token::GreaterEqual:
        out += item.text;
        break;
      case Token::End:
      case Token::Bad:
        return std::nullopt;
    }
    nextOpensCall = false;
  }
  if (rangesTaken.size() != 1) return std::nullopt;
  // A leading '+' (how a formula beginning with a reference is typed here) is left out.
  std::string_view body(out);
  if (ods) body.remove_prefix(4);
  if (body.starts_with("+")) out.erase(ods ? 4 : 0, 1);
  if (out.size() == (ods ? 4u : 0u)) return std::nullopt;
  return out;
}

}  // namespace quorex
