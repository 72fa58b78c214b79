// The random-key test: keys made up as the program runs, weighted towards cell entries,
// formulas (every @function of the table), menus, blocks (sort and graph too), finds, pastes,
// mouse reports, copies to the clipboard, loads and saves in every file format and size
// changes, fed through the scripted terminal. Before every key the program reads, every sheet
// keeps its invariants (sheet/test_sheet_invariants.h); at the end every sheet is saved and
// loaded again and the copy holds the same cells. It runs in a scratch directory with a
// stand-in print spooler on PATH, so its saves and prints touch nothing else.
//
// By default a few fixed seeds and 10^5 keys in all. QUOREX_MONKEY_KEYS sets the keys per seed,
// QUOREX_MONKEY_SEEDS the number of seeds, QUOREX_MONKEY_SEED the first seed (the failing seed
// printed by a run reproduces it), QUOREX_MONKEY_RANDOM=1 picks the seeds at random. A failure
// prints its seed and key; a lack of memory shown is a failure too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/sheet_window.h"
#include "app/test_app.h"
#include "base/test_files.h"
#include "base/test_spooler.h"
#include "base/text_conv.h"
#include "cells/cell.h"
#include "console/keys.h"
#include "formula/function_table.h"
#include "io/native_file.h"
#include "sheet/test_sheet_invariants.h"

namespace quorex {
namespace {

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

// Makes up keys in gestures (an entry, a menu walk, a block command ...) and hands them to
// the terminal one at a time.
class Monkey {
 public:
  explicit Monkey(uint64_t seed) : random_(seed) {}

  // Pushes the next key (or size change) into the terminal; false once `limit` keys are out.
  bool Next(ScriptedTerminal& terminal, uint64_t limit) {
    if (given_ >= limit) return false;
    if (pending_.empty()) Gesture();
    const Pending next = pending_.front();
    pending_.erase(pending_.begin());
    if (next.resize) {
      terminal.PushResize(next.rows, next.columns);
    } else if (next.mouse) {
      terminal.PushMouse(next.event);
    } else if (next.paste) {
      terminal.PushPaste(next.text);
    } else {
      terminal.PushKeys({next.key});
    }
    ++given_;
    return true;
  }
  uint64_t given() const { return given_; }

 private:
  struct Pending {
    KeyCode key = 0;
    bool resize = false;
    int rows = 0;
    int columns = 0;
    bool mouse = false;
    MouseEvent event = {};
    bool paste = false;
    std::string text = {};
  };

  int Below(int n) { return static_cast<int>(random_() % static_cast<uint64_t>(n)); }
  template <class T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
  }
  void Key(KeyCode key) { pending_.push_back({.key = key}); }
  void Text(std::string_view text) {
    for (char c : text) Key(static_cast<uint8_t>(c));
  }
  // A cell name, mostly near the top-left corner, now and then the sheet's far corner.
  std::string CellName() {
    if (Below(40) == 0) return "CRXO65535";
    return ColumnLetters(static_cast<uint16_t>(1 + Below(10))) + std::to_string(1 + Below(30));
  }
  // A file name in one of the formats the program reads and writes (by its extension).
  std::string FileName() {
    static const std::vector<std::string> extensions = {".qxs",  ".qxs", ".csv", ".tsv",
                                                        ".xlsx", ".ods", ".CSV", ""};
    return "m" + std::to_string(Below(4)) + Pick(extensions);
  }
  // A formula calling a function of the table with an argument count it allows (now and then
  // one it does not), its arguments numbers, cells, blocks, comparisons and calls.
  std::string Call(int depth) {
    constexpr int Functions = static_cast<int>(FunctionId::EDate) + 1;
    const FunctionEntry& f = FunctionOf(static_cast<FunctionId>(Below(Functions)));
    const int most = std::min<int>(f.maxArguments, f.minArguments + 3);
    int count = f.minArguments + Below(most - f.minArguments + 1);
    if (Below(20) == 0) count = Below(5);
    std::string text(f.name);
    if (count == 0 && f.maxArguments == 0 && Below(2) == 0) return text;
    text += '(';
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += ',';
      text += Argument(depth);
    }
    return text + ')';
  }
  std::string Argument(int depth) {
    switch (Below(depth > 1 ? 6 : 7)) {
      case 0:
        return std::to_string(Below(40) - 10);
      case 1:
        return CellName();
      case 2:
        return CellName() + ".." + CellName();
      case 3:
        return CellName() + Pick(std::vector<std::string>{">", ">=", "<", "<=", "=", "<>"}) +
               std::to_string(Below(10));
      case 4:
        return "0." + std::to_string(Below(100));
      case 5:
        return std::to_string(1900 + Below(200));
      default:
        return Call(depth + 1);
    }
  }
  void Answer() {
    switch (Below(8)) {
      case 0:
        Key(Key::Esc);
        break;
      case 1:
        Text(std::to_string(Below(12)) + "\r");
        break;
      case 2:
        Text(CellName() + "\r");
        break;
      case 3:
        Key(Below(2) == 0 ? 'y' : 'n');
        break;
      case 4:
        Text(FileName() + "\r");
        break;
      case 5:
        Text(ColumnLetters(static_cast<uint16_t>(1 + Below(8))) + "\r");
        break;
      case 6:
        Key('\r');
        break;
      default:
        Text(std::string(1, "LCRYN0123"[Below(9)]));
        break;
    }
  }
  void Entry() {
    static const std::vector<std::string> bodies = {"42",
                                                    "-3.25",
                                                    "1e3",
                                                    "0",
                                                    "'a label that runs over its neighbours",
                                                    " spaced",
                                                    "'x",
                                                    "+A1*2",
                                                    "+A1..C3",
                                                    "+B2/0",
                                                    "@SQRT(A1)+@ROUND(B1,2)",
                                                    "(1",
                                                    "+A1+",
                                                    "\\-",
                                                    "\\=",
                                                    "+CRXO65535",
                                                    "99999999999999999999",
                                                    "@LN(-1)",
                                                    "+A1^B1",
                                                    "'"};
    if (Below(3) == 0) {
      Text((Below(4) == 0 ? "+" : "") + Call(0) + (Below(3) == 0 ? "*" + CellName() : ""));
    } else {
      Text(Pick(bodies));
      if (Below(3) == 0) Text(Pick(bodies).substr(1));
    }
    Key(Below(5) == 0 ? Key::Esc : Key::Enter);
  }
  void Move() {
    static const std::vector<KeyCode> moves = {
        Key::Up,   Key::Down, Key::Left, Key::Right,    Key::Home,     Key::End,
        Key::PgUp, Key::PgDn, Key::Tab,  Key::ShiftTab, Key::CtrlLeft, Key::CtrlRight};
    for (int n = 1 + Below(3); n > 0; --n) Key(Pick(moves));
  }
  void Menu() {
    Key(Below(4) == 0 ? static_cast<KeyCode>('/') : Key::F10);
    for (int n = 1 + Below(3); n > 0; --n)
      Key(static_cast<uint8_t>("SBCRFGEOLNZWPDIAXT"[Below(18)]));
    for (int n = Below(4); n > 0; --n) Answer();
  }
  void Block() {
    Key(Key::Ins);
    Move();
    if (Below(6) == 0) {
      Key(Key::AltC);
      return;
    }
    Key(Key::F10);
    Key('B');
    // Copy, Delete, Format, Restore default format, Sort, Graph.
    Key(static_cast<uint8_t>("CDFRSG"[Below(6)]));
    for (int n = Below(5); n > 0; --n) Answer();
  }
  // A load, save or write under a name of any format, then the questions that follow (the file
  // exists, which sheet of a workbook, save the changes first).
  void File() {
    static const std::vector<KeyCode> keys = {Key::F2, Key::AltF2, Key::F3, Key::AltF3};
    Key(Pick(keys));
    Text(FileName());
    Key(Below(8) == 0 ? Key::Esc : Key::Enter);
    for (int n = Below(3); n > 0; --n) Answer();
  }
  // Find a text (Ctrl-F), then the next ones (Ctrl-N).
  void Find() {
    static const std::vector<std::string> texts = {"1", "a", "label", "A1", "@SUM", "x", "", "9"};
    Key(Key::CtrlF);
    Text(Pick(texts));
    Key(Below(6) == 0 ? Key::Esc : Key::Enter);
    for (int n = Below(4); n > 0; --n) Key(Key::CtrlN);
    if (Below(3) == 0) Answer();
  }
  // A bracketed paste: grids of tabs or commas, formulas, labels, odd bytes.
  void Paste() {
    static const std::vector<std::string> texts = {
        "1\t2\t3\n4\t5\t6\n",
        "a,b\n\"x, y\",2\r\n",
        "+A1*2",
        "one line",
        "=SUM(A1:B2)\t'x\n",
        "",
        "\n\n\n",
        "\x1b[201~",
        "caf\xc3\xa9\t\xe2\x82\xac\n",
        "1e308\t-0\t@SQRT(-1)\n",
        std::string(300, '7') + "\t" + std::string(300, 'z')};
    std::string text = Pick(texts);
    if (Below(20) == 0) {
      // A larger grid, now and then past the sheet's last column or row from where it lands.
      const int rows = 1 + Below(16), columns = 1 + Below(8);
      for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) text += std::to_string(Below(1000)) + "\t";
        text += "\n";
      }
    }
    Pending paste{.paste = true, .text = text};
    pending_.push_back(std::move(paste));
    if (Below(3) == 0) Answer();
  }
  // Mouse reports anywhere on (and off) the screen: clicks, drags that mark blocks, the wheel.
  void Mouse() {
    static const std::vector<MouseAction> actions = {MouseAction::Press, MouseAction::Drag,
                                                     MouseAction::Release, MouseAction::WheelUp,
                                                     MouseAction::WheelDown};
    static const std::vector<MouseButton> buttons = {MouseButton::Left, MouseButton::Left,
                                                     MouseButton::Middle, MouseButton::Right,
                                                     MouseButton::None};
    for (int n = 1 + Below(4); n > 0; --n) {
      MouseEvent event{
          .action = Pick(actions), .button = Pick(buttons), .x = Below(240), .y = Below(70)};
      pending_.push_back({.mouse = true, .event = event});
    }
    if (Below(4) == 0) Key(Key::AltC);
  }
  void Resize() {
    static const std::vector<std::pair<int, int>> sizes = {
        {25, 80}, {30, 100}, {50, 132}, {24, 80}, {10, 40}, {60, 220}, {25, 81}, {43, 90}};
    const auto& [rows, columns] = Pick(sizes);
    pending_.push_back({.resize = true, .rows = rows, .columns = columns});
    Move();
  }
  void FunctionKey() {
    static const std::vector<KeyCode> keys = {
        Key::F1,  Key::F2,    Key::F3,    Key::F4,    Key::F5,    Key::F6,
        Key::F7,  Key::F8,    Key::F9,    Key::AltF2, Key::AltF3, Key::Del,
        Key::Esc, Key::CtrlC, Key::CtrlZ, Key::CtrlY, Key::AltC,  Key::CtrlN};
    Key(Pick(keys));
    for (int n = Below(3); n > 0; --n) Answer();
  }
  void Gesture() {
    const int roll = Below(100);
    if (roll < 29) {
      Entry();
    } else if (roll < 46) {
      Move();
    } else if (roll < 60) {
      Menu();
    } else if (roll < 71) {
      Block();
    } else if (roll < 75) {
      Resize();
    } else if (roll < 86) {
      FunctionKey();
    } else if (roll < 89) {
      Find();
    } else if (roll < 91) {
      Paste();
    } else if (roll < 94) {
      Mouse();
    } else if (roll < 97) {
      File();
    } else {
      Key(static_cast<KeyCode>(Below(2) == 0 ? Below(256) : Below(0x10000)));
    }
  }

  std::mt19937_64 random_;
  std::vector<Pending> pending_;
  uint64_t given_ = 0;
};

// Kind, text, format and (but for formulas, whose results a load computes again) value of
// every cell by position.
std::map<uint32_t, std::string> Contents(const SheetWindow& sheet) {
  std::map<uint32_t, std::string> cells;
  sheet.cells().VisitCells([&](const Cell* cell) {
    CellContents contents;
    CopyContents(*cell, contents);
    std::ostringstream text;
    text << static_cast<int>(cell->Kind()) << '|' << contents.text.View() << '|'
         << static_cast<int>(cell->Format(sheet.formats(), false).byte);
    if (!cell->IsFormula()) text << '|' << static_cast<double>(cell->Value()) << cell->HasError();
    cells[FormulaIndex::KeyOf(cell->pos)] = text.str();
  });
  return cells;
}

// Runs the program on `keys` made-up keys from `seed`; the first problem met, or empty.
std::string RunMonkey(uint64_t seed, uint64_t keys) {
  ScratchDir scratch(ScratchDir::Enter);
  StandInSpooler spooler;
  spooler.Install("lp");
  TestApp app;
  Monkey monkey(seed);
  std::string problem;
  const auto check = [&](const char* when) {
    if (!problem.empty()) return;
    // Nothing a run does needs more memory than the machine has: a lack of memory is a
    // command asking for far too much (make stress runs each run under a memory limit, so that
    // such a command fails here instead of taking the machine's memory).
    const auto& reads = app.terminal().reads();
    if (!reads.empty()) {
      for (const std::string& row : {reads.back().messageLine, reads.back().bottomRow}) {
        if (row.find("Out of memory") != std::string::npos ||
            row.find("enough memory") != std::string::npos) {
          problem = std::string(when) + " key " + std::to_string(monkey.given()) + ": " + row;
          return;
        }
      }
    }
    for (SheetWindow* sheet = app.application.firstSheet; sheet != nullptr; sheet = sheet->next) {
      const std::string broken = SheetInvariantViolation(*sheet);
      if (!broken.empty()) {
        problem = std::string(when) + " key " + std::to_string(monkey.given()) + ", sheet " +
                  std::to_string(sheet->number) + ": " + broken;
        return;
      }
    }
  };
  app.terminal().SetRefill([&] {
    check("before");
    return problem.empty() && monkey.Next(app.terminal(), keys);
  });
  while (problem.empty() && monkey.given() < keys) {
    // A quit key ends the loop: the run goes on as if the program had been started again
    // on the same sheets.
    app.console().Run([&] { app.application.Run(); });
    app.application.quitRequested = false;
  }
  if (!problem.empty()) return problem;
  // Back to the main loop: every question still open is cancelled.
  app.terminal().SetRefill(nullptr);
  app.terminal().AnswerEscWhenDry(40);
  app.console().Run([&] { app.application.Run(); });
  check("at the end,");
  if (!problem.empty()) return problem;
  int n = 0;
  for (SheetWindow* sheet = app.application.firstSheet; sheet != nullptr; sheet = sheet->next) {
    const std::string name = "final-" + std::to_string(++n) + ".qxs";
    if (!WriteNativeFile(*sheet, name).ok())
      return "sheet " + std::to_string(n) + " could not be saved";
    SheetWindow copy;
    const LoadResult loaded = ReadNativeFile(copy, name);
    if (loaded.status != LoadStatus::Loaded || loaded.damaged()) {
      return "the saved sheet " + name + " does not load whole";
    }
    if (Contents(copy) != Contents(*sheet)) {
      return "sheet " + std::to_string(n) + " loads back different";
    }
    const std::string broken = SheetInvariantViolation(copy);
    if (!broken.empty()) return "the loaded sheet " + name + ": " + broken;
  }
  return {};
}

TEST(MonkeyTest, RandomKeysKeepEverySheetSound) {
  const uint64_t seeds = EnvNumber("QUOREX_MONKEY_SEEDS", 4);
  const uint64_t keys = EnvNumber("QUOREX_MONKEY_KEYS", 25000);
  uint64_t first = EnvNumber("QUOREX_MONKEY_SEED", 1);
  if (EnvNumber("QUOREX_MONKEY_RANDOM", 0) != 0) first = std::random_device()();
  uint64_t total = 0;
  for (uint64_t seed = first; seed < first + seeds; ++seed) {
    const std::string problem = RunMonkey(seed, keys);
    total += keys;
    if (!problem.empty()) {
      std::printf("monkey: seed %llu failed: %s\n", static_cast<unsigned long long>(seed),
                  problem.c_str());
      ADD_FAILURE() << "seed " << seed << ": " << problem;
    }
  }
  std::printf("monkey: %llu keys over %llu seeds from %llu\n",
              static_cast<unsigned long long>(total), static_cast<unsigned long long>(seeds),
              static_cast<unsigned long long>(first));
}

}  // namespace
}  // namespace quorex
