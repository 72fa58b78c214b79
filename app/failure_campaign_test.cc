// Failure injection over every command: one scripted session that runs each command of the
// program (cell entry and editing, Goto, Del, marking, block copy within a sheet and into
// another, block delete, format and restore, cell format, recalculation, automatic
// recalculation, formula display, screen lines, a resize, column and row insert, delete and
// width, write, save, print to a file, load, zap, open new, next, close) is run again and
// again, the n-th allocation failing for n = 1, 2, ... until a run meets no failure; then
// again with the n-th operator new throwing. After every command of every run the invariants
// of every sheet hold (sheet/test_sheet_invariants.h); the command that met the failure left the
// sheets as they were before it, as they are after it in a run without failure, or (for the
// commands that work position by position) with every position in one of those two states;
// "Out of memory" was shown; and the program went on to the end of the script and took one
// more entry.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/sheet_window.h"
#include "app/sheet_windows.h"
#include "app/test_app.h"
#include "base/memory.h"
#include "base/test_new_failure.h"
#include "base/text_conv.h"
#include "cells/cell.h"
#include "console/keys.h"
#include "sheet/test_sheet_invariants.h"

namespace quorex {
namespace {

// One command of the session: its keys (a size change first when `resize` is set) and
// whether its failure rule lets it stop part-way, each position either as before or as after.
// What a command that met a failure may leave besides the state before or after it.
enum class Partial {
  None,
  // Every position as before or as after it (the walks over cells).
  Positionwise,
  // A load: the sheets as after it, except that the loaded sheet may hold only some of the
  // file's cells and be left unnamed (a load that ran out of memory part-way).
  SomeOfTheFile,
};

struct Step {
  Step(std::string name, std::vector<KeyCode> keys, Partial partial = Partial::None,
       std::optional<TerminalSize> resize = std::nullopt)
      : name(std::move(name)), keys(std::move(keys)), partial(partial), resize(resize) {}
  std::string name;
  std::vector<KeyCode> keys;
  Partial partial;
  std::optional<TerminalSize> resize;
  std::string paste;               // a bracketed paste before the keys, when not empty
  std::vector<MouseEvent> mice;    // mouse reports before the keys
  // The failure may be told by another error message than "Out of memory": the workbook
  // formats' writers and readers still tell some lacks of memory as a failed write or a file
  // they cannot read.
  bool otherMessage = false;
};

// A step whose failure may be told by another error message.
Step ToldOtherwise(Step step) {
  step.otherMessage = true;
  return step;
}

// A step that pastes a text (the terminal's bracketed paste).
Step PasteStep(std::string name, std::string text) {
  Step step(std::move(name), {}, Partial::Positionwise);
  step.paste = std::move(text);
  return step;
}

// A step of mouse reports.
Step MouseStep(std::string name, std::vector<MouseEvent> mice) {
  Step step(std::move(name), {});
  step.mice = std::move(mice);
  return step;
}

// Keys from key codes and texts: Keys({Key::F10, 'B'}) + "C6\r".
struct Keys {
  std::vector<KeyCode> codes;
  Keys(std::initializer_list<KeyCode> keys) : codes(keys) {}
  Keys operator+(std::string_view text) const {
    Keys out = *this;
    for (char c : text) out.codes.push_back(static_cast<uint8_t>(c));
    return out;
  }
  Keys operator+(const Keys& more) const {
    Keys out = *this;
    out.codes.insert(out.codes.end(), more.codes.begin(), more.codes.end());
    return out;
  }
};
Keys Text(std::string_view text) { return Keys({}) + text; }

// The session. File names are made in the fixture's directory (`path`, the same length in
// every run).
std::vector<Step> Session(const std::function<std::string(std::string_view)>& path) {
  const std::string saved = path("work.qxs");
  const std::string printed = path("work.prn");
  const Keys menu({Key::F10});
  return {
      {"number entry", Text("5\r").codes},
      {"move right", {Key::Right}},
      {"label entry", Text("'a label long enough to run over\r").codes},
      {"move down", {Key::Down}},
      {"formula entry", Text("+A1*2+A1..A1\r").codes},
      {"edit", (menu + "E" + "+1\r").codes},
      {"goto", (Keys({Key::F5}) + "D4\r").codes},
      {"repeat entry", Text("\\=\r").codes},
      {"delete cell", {Key::Del}},
      {"home", {Key::Home}},
      {"mark", {Key::Ins}},
      {"extend right", {Key::Right}},
      {"extend down", {Key::Down}},
      {"block copy", (menu + "BC" + "C6\r" + "nn").codes, Partial::Positionwise},
      {"mark for formats", {Key::Ins}},
      {"extend right for formats", {Key::Right}},
      {"extend down for formats", {Key::Down}},
      {"block format", (menu + "BF" + "n" + "2\r" + "L" + "n").codes, Partial::Positionwise},
      {"block restore", (menu + "BR").codes, Partial::Positionwise},
      {"home before the format", {Key::Home}},
      {"cell format", (menu + "F" + "y" + "n").codes},
      {"recalc", {Key::F9}, Partial::Positionwise},
      {"autocalc on", {Key::F8}},
      {"goto A1", (Keys({Key::F5}) + "A1\r").codes},
      {"entry with autocalc", Text("7\r").codes, Partial::Positionwise},
      {"autocalc off", {Key::F8}},
      {"formula display on", {Key::F7}},
      {"formula display off", {Key::F7}},
      {"screen lines", (menu + "OS").codes},
      {"screen lines back", (menu + "OS").codes},
      {"resize", {Key::Down}, Partial::None, TerminalSize{30, 100}},
      {"column insert", (menu + "CI" + "B\r").codes},
      {"column width", (menu + "CW" + "A\r" + "14\r").codes},
      {"column delete", (menu + "CD" + "B\r").codes},
      {"row insert", (menu + "RI" + "2\r").codes},
      {"row delete", (menu + "RD" + "2\r").codes},
      {"write", (Keys({Key::AltF2}) + saved + "\r").codes},
      {"save", {Key::F2}},
      {"print to a file", (menu + "SP" + printed + "\r" + "nn").codes},
      {"goto E1", (Keys({Key::F5}) + "E1\r").codes},
      {"formula with the newer functions",
       Text("+@IF(A1>1,@ROUND(@AVERAGE(A1..A3),2),@VLOOKUP(5,A1..B3,1))+@MOD(7,@INT(A1))\r")
           .codes,
       Partial::Positionwise},
      {"find", (Keys({Key::CtrlF}) + "label\r").codes},
      {"find next", {Key::CtrlN}},
      MouseStep("mouse press", {MouseEvent{MouseAction::Press, MouseButton::Left, 30, 6}}),
      MouseStep("mouse release", {MouseEvent{MouseAction::Release, MouseButton::Left, 30, 6}}),
      {"goto G1", (Keys({Key::F5}) + "G1\r").codes},
      PasteStep("paste", "1\t2\n3\t4\n"),
      {"goto G1 for the sort", (Keys({Key::F5}) + "G1\r").codes},
      {"mark for the sort", {Key::Ins}},
      {"extend down for the sort", {Key::Down}},
      {"extend right for the sort", {Key::Right}},
      {"block sort", (menu + "BS" + "\r" + "D").codes, Partial::Positionwise},
      {"block graph", (menu + "BG" + Keys({Key::Esc})).codes},
      {"copy to the clipboard", {Key::AltC}},
      {"write as CSV", (Keys({Key::AltF2}) + path("work.csv") + "\r" + "y").codes},
      {"load the CSV", (Keys({Key::F3}) + path("work.csv") + "\r").codes, Partial::SomeOfTheFile},
      {"write as TSV", (Keys({Key::AltF2}) + path("work.tsv") + "\r" + "y").codes},
      {"load the TSV", (Keys({Key::F3}) + path("work.tsv") + "\r").codes, Partial::SomeOfTheFile},
      ToldOtherwise({"write as xlsx", (Keys({Key::AltF2}) + path("work.xlsx") + "\r").codes}),
      ToldOtherwise({"load the xlsx", (Keys({Key::F3}) + path("work.xlsx") + "\r").codes,
                     Partial::SomeOfTheFile}),
      ToldOtherwise({"write as ods", (Keys({Key::AltF2}) + path("work.ods") + "\r").codes}),
      ToldOtherwise({"load the ods", (Keys({Key::F3}) + path("work.ods") + "\r").codes,
                     Partial::SomeOfTheFile}),
      {"open new", (menu + "SON").codes},
      {"entry in the new sheet", Text("'second sheet\r").codes},
      {"next", {Key::F6}},
      {"home again", {Key::Home}},
      {"mark again", {Key::Ins}},
      {"extend down again", {Key::Down}},
      {"block copy into the other sheet", (menu + "BC" + "2\r" + "E3\r" + "nn").codes, Partial::Positionwise},
      {"home for the delete", {Key::Home}},
      {"mark for the delete", {Key::Ins}},
      {"extend down for the delete", {Key::Down}},
      {"block delete", (menu + "BD").codes, Partial::Positionwise},
      {"load", (Keys({Key::F3}) + saved + "\r" + "n").codes, Partial::SomeOfTheFile},
      {"zap", (menu + "SZ").codes},
      {"close", {Key::F4}},
  };
}

// What a run can tell of the sheets: per sheet its file's base name, flags and every cell
// (kind, contents, value, error, format) by position.
struct SheetState {
  std::string file;
  std::map<uint32_t, std::string> cells;
  bool operator==(const SheetState&) const = default;
};
using AppState = std::vector<SheetState>;

// The place of the current sheet in the list, from 0.
std::size_t CurrentSheetIndex(const Application& application) {
  std::size_t i = 0;
  for (SheetWindow* sheet = application.firstSheet; sheet != nullptr; sheet = sheet->next, ++i) {
    if (sheet == application.currentSheet) return i;
  }
  return i;
}

AppState Snapshot(const Application& application) {
  const NewFailurePause unfailed;
  AppState state;
  for (SheetWindow* sheet = application.firstSheet; sheet != nullptr; sheet = sheet->next) {
    SheetState one;
    one.file = sheet->fileName.substr(sheet->fileName.find_last_of('/') + 1);
    if (sheet->initialised()) {
      sheet->cells().VisitCells([&](const Cell* cell) {
        CellContents contents;
        CopyContents(*cell, contents);
        std::ostringstream text;
        text << static_cast<int>(cell->Kind()) << '|' << contents.text.View() << '|'
             << static_cast<double>(cell->Value()) << '|' << cell->HasError() << '|'
             << static_cast<int>(cell->Format(sheet->formats(), false).byte);
        one.cells[FormulaIndex::KeyOf(cell->pos)] = text.str();
      });
    }
    state.push_back(std::move(one));
  }
  return state;
}

// True when the sheets are as after a load except that the current one may hold only some of
// the cells it holds after it, and no name.
bool SomeOfTheFile(const AppState& now, const AppState& after, std::size_t current) {
  if (now.size() != after.size() || current >= now.size()) return false;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (i != current) {
      if (!(now[i] == after[i])) return false;
      continue;
    }
    if (now[i].file != after[i].file && !now[i].file.empty()) return false;
    // Kind and text as in the file; values are those of the cells that were read, formats
    // those whose table was read.
    const auto contents = [](const std::string& cell) {
      return cell.substr(0, cell.find('|', cell.find('|') + 1));
    };
    for (const auto& [key, cell] : now[i].cells) {
      const auto found = after[i].cells.find(key);
      if (found == after[i].cells.end() || contents(found->second) != contents(cell)) return false;
    }
  }
  return true;
}

// True when every position of every sheet is as in `before` or as in `after`.
bool PositionwiseMix(const AppState& now, const AppState& before, const AppState& after) {
  if (now.size() != before.size() || now.size() != after.size()) return false;
  const auto at = [](const SheetState& sheet, uint32_t key) {
    const auto found = sheet.cells.find(key);
    return found == sheet.cells.end() ? std::string() : found->second;
  };
  for (std::size_t i = 0; i < now.size(); ++i) {
    std::map<uint32_t, bool> keys;
    for (const SheetState* s : {&now[i], &before[i], &after[i]}) {
      for (const auto& [key, text] : s->cells) keys[key] = true;
    }
    for (const auto& [key, unused] : keys) {
      const std::string cell = at(now[i], key);
      if (cell != at(before[i], key) && cell != at(after[i], key)) return false;
    }
  }
  return true;
}

// The sheets' file names and cells, short.
std::string Describe(const AppState& state) {
  std::string text = "{";
  for (const SheetState& sheet : state) {
    text += "[" + sheet.file + ":";
    for (const auto& [key, cell] : sheet.cells) {
      const CellPos pos = FormulaIndex::PosOf(key);
      text += " " + ColumnLetters(pos.col) + std::to_string(pos.row) + "=" + cell.substr(0, 20);
    }
    text += "]";
  }
  return text + "}";
}

enum class Failing { Nothing, Allocation, OperatorNew };

// What one run of the session found.
struct RunReport {
  std::size_t attempts = 0;  // allocations counted
  std::size_t newCalls = 0;  // operator new calls counted
  std::size_t failures = 0;  // failures injected
  std::size_t strayFailures = 0;  // operator new failures stopped only by the main loop
  std::vector<std::string> problems;
  // In a run without failure: the state before and after each step.
  std::vector<AppState> states;
};

// Runs the session once, failing the n-th request of `failing` (none with Failing::Nothing).
// `reference` is the report of a run without failure.
RunReport RunSession(Failing failing, std::size_t n, const RunReport* reference) {
  RunReport report;
  // Taller than 25 rows, so that Screen lines has another height to switch to.
  TestApp app(30, 80);
  const std::vector<Step> steps = Session([&app](std::string_view name) { return app.Path(name); });
  std::optional<AllocFailureScope> allocFailure;
  std::optional<NewFailureScope> newFailure;
  // A run without failure counts both kinds of request.
  if (failing != Failing::Allocation) newFailure.emplace();
  if (failing != Failing::OperatorNew) allocFailure.emplace();
  if (failing == Failing::OperatorNew) newFailure->FailCall(n);
  if (failing == Failing::Allocation) allocFailure->FailRequest(n);
  const auto failuresSoFar = [&] {
    return (newFailure ? newFailure->failures() : 0) + (allocFailure ? allocFailure->failures() : 0);
  };
  const auto problem = [&](const std::string& step, const std::string& text) {
    const NewFailurePause unfailed;
    report.problems.push_back("n=" + std::to_string(n) + " at \"" + step + "\": " + text);
  };
  ScriptedTerminal& terminal = app.terminal();
  if (reference == nullptr) report.states.push_back(Snapshot(app.application));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    const std::size_t failuresBefore = failuresSoFar();
    const std::size_t readsBefore = terminal.reads().size();
    {
      const NewFailurePause unfailed;
      if (step.resize) app.console().PushResize(step.resize->rows, step.resize->columns);
      if (!step.paste.empty()) terminal.PushPaste(step.paste);
      for (const MouseEvent& mouse : step.mice) terminal.PushMouse(mouse);
      for (KeyCode key : step.keys) app.console().PushKeys({key});
      terminal.AnswerEscWhenDry(12);
    }
    const bool returned = app.console().Run([&] { app.application.RunOnce(); });
    const std::size_t leftover = terminal.KeysLeft();
    const NewFailurePause unfailed;
    terminal.DropKeys();
    const bool failedHere = failuresSoFar() != failuresBefore;
    if (!returned) problem(step.name, "the command still waited for keys");
    if (reference == nullptr && (leftover != 0 || terminal.dryEscapesLeft() != 12)) {
      problem(step.name, "the script does not fit the command (" + std::to_string(leftover) +
                             " keys left, " + std::to_string(12 - terminal.dryEscapesLeft()) +
                             " questions unanswered)");
    }
    for (SheetWindow* sheet = app.application.firstSheet; sheet != nullptr; sheet = sheet->next) {
      const std::string broken =
          SheetInvariantViolation(*sheet, {.shortSpansAllowed = failuresSoFar() != 0});
      if (!broken.empty()) problem(step.name, "sheet " + std::to_string(sheet->number) + ": " + broken);
    }
    const AppState now = Snapshot(app.application);
    if (reference == nullptr) report.states.push_back(now);
    if (failedHere && reference != nullptr && failuresBefore == 0) {
      const AppState& before = reference->states[i];
      const AppState& after = reference->states[i + 1];
      const bool allowed =
          now == before || now == after ||
          (step.partial == Partial::Positionwise && PositionwiseMix(now, before, after)) ||
          (step.partial == Partial::SomeOfTheFile &&
           SomeOfTheFile(now, after, CurrentSheetIndex(app.application)));
      if (!allowed) {
        problem(step.name, "the sheets are neither as before, as after, nor a mix of the two: " +
                               Describe(now) + " before " + Describe(before) + " after " +
                               Describe(after));
      }
      bool shown = false;
      for (std::size_t r = readsBefore; r < terminal.reads().size(); ++r) {
        const std::string& bottom = terminal.reads()[r].bottomRow;
        shown = shown || bottom == "Out of memory. Press ESC." ||
                (step.otherMessage && bottom.ends_with(" Press ESC."));
      }
      // A failure the command got round (a way that needs less memory) needs no message.
      if (!shown && now != after) problem(step.name, "the failure was not reported");
    }
  }
  // The program went on: one more entry is stored (with nothing failed any more).
  {
    const NewFailurePause unfailed;
    if (newFailure) newFailure->FailCall(0);
    if (allocFailure) allocFailure->FailRequest(0);
    app.console().PushText("'went on\r");
  }
  const bool returned = app.console().Run([&] { app.application.RunOnce(); });
  const NewFailurePause unfailed;
  SheetWindow* sheet = app.application.currentSheet;
  const Cell* cell = sheet != nullptr ? sheet->cells().CellAt(sheet->cursor) : nullptr;
  if (!returned || cell == nullptr || cell->ContentsText(8, false, 255).view().find("went on") ==
                                          std::string::npos) {
    problem("the last entry", "the program did not go on");
  }
  report.attempts = allocFailure ? allocFailure->requests() : 0;
  report.newCalls = newFailure ? newFailure->calls() : 0;
  report.failures = failuresSoFar();
  report.strayFailures = app.application.unreportedMemoryFailures;
  return report;
}

// The runs that fail the n-th request for every n up to `every`, then every stride-th, until
// a run meets no failure. Returns the reports' problems and counts the failures.
struct Campaign {
  std::size_t runs = 0;
  std::size_t failures = 0;
  std::size_t strayFailures = 0;
  std::vector<std::string> problems;
};

Campaign RunCampaign(Failing failing, const RunReport& reference, std::size_t every,
                     std::size_t stride) {
  Campaign campaign;
  for (std::size_t n = 1;; n += n < every ? 1 : stride) {
    const RunReport report = RunSession(failing, n, &reference);
    ++campaign.runs;
    campaign.failures += report.failures;
    campaign.strayFailures += report.strayFailures;
    for (const std::string& p : report.problems) {
      if (campaign.problems.size() < 20) campaign.problems.push_back(p);
    }
    if (report.failures == 0) break;
  }
  return campaign;
}

class FailureCampaignTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { reference_ = RunSession(Failing::Nothing, 0, nullptr); }
  static RunReport reference_;
};
RunReport FailureCampaignTest::reference_;

TEST_F(FailureCampaignTest, TheSessionRunsAsScripted) {
  for (const std::string& p : reference_.problems) ADD_FAILURE() << p;
  // The session's commands did what they say: a spot check of the end state.
  EXPECT_GT(reference_.attempts, 100u);
  EXPECT_EQ(reference_.states.front().size(), 1u);
  EXPECT_EQ(reference_.states.back().size(), 1u);
  // Some of what the commands did: the block copy, the second sheet, the load, the zap.
  const auto has = [](const AppState& state, std::size_t sheet, CellPos pos) {
    return sheet < state.size() && state[sheet].cells.count(FormulaIndex::KeyOf(pos)) == 1;
  };
  const std::size_t copied = 15;  // after "block copy"
  EXPECT_TRUE(has(reference_.states[copied], 0, CellPos{3, 6}));
  EXPECT_TRUE(has(reference_.states[copied], 0, CellPos{4, 7}));
  const std::size_t bothSheets = reference_.states.size() - 4;  // after "block delete"
  EXPECT_FALSE(has(reference_.states[bothSheets], 0, CellPos{1, 1}));
  EXPECT_TRUE(has(reference_.states[bothSheets], 1, CellPos{5, 3}));
  EXPECT_TRUE(has(reference_.states[bothSheets + 1], 0, CellPos{1, 1}));  // loaded again
  EXPECT_EQ(reference_.states[bothSheets + 2][0].cells.size(), 0u);      // zapped
  // The newer commands: the state after the step of that name.
  const std::vector<Step> steps = Session([](std::string_view name) { return std::string(name); });
  const auto after = [&](std::string_view name) -> const AppState& {
    std::size_t i = 0;
    while (i < steps.size() && steps[i].name != name) ++i;
    EXPECT_LT(i, steps.size()) << name;
    return reference_.states[std::min(i, steps.size() - 1) + 1];
  };
  const auto before = [&](std::string_view name) -> const AppState& {
    std::size_t i = 0;
    while (i < steps.size() && steps[i].name != name) ++i;
    return reference_.states[std::min(i, steps.size() - 1)];
  };
  // The formula of the newer functions computes without an error.
  const auto e1 = after("formula with the newer functions")[0].cells.find(
      FormulaIndex::KeyOf(CellPos{5, 1}));
  ASSERT_NE(e1, after("formula with the newer functions")[0].cells.end());
  EXPECT_NE(e1->second.find("|0|"), std::string::npos) << e1->second;
  for (const char* name : {"block sort", "paste"}) {
    EXPECT_NE(after(name), before(name)) << name;
  }
  // Every format written is read back, under its own name, with as many cells.
  for (const auto& [load, file] :
       {std::pair{"load the CSV", "work.csv"}, std::pair{"load the TSV", "work.tsv"},
        std::pair{"load the xlsx", "work.xlsx"}, std::pair{"load the ods", "work.ods"}}) {
    ASSERT_EQ(after(load).size(), 1u) << load;
    EXPECT_EQ(after(load)[0].file, file) << load;
    EXPECT_EQ(after(load)[0].cells.size(), before("write as CSV")[0].cells.size()) << load;
  }
}

TEST_F(FailureCampaignTest, EveryAllocationOfTheSessionFailsSoftly) {
  const Campaign campaign = RunCampaign(Failing::Allocation, reference_, SIZE_MAX, 1);
  for (const std::string& p : campaign.problems) ADD_FAILURE() << p;
  std::printf("allocation failures injected and survived: %zu in %zu runs\n", campaign.failures,
              campaign.runs);
  RecordProperty("injected_allocation_failures", static_cast<int>(campaign.failures));
  EXPECT_EQ(campaign.strayFailures, 0u);
}

TEST_F(FailureCampaignTest, OperatorNewFailingAnywhereIsSurvived) {
  // Every call up to the first 400, then a spread over the rest of the session's calls.
  const std::size_t stride = std::max<std::size_t>(1, reference_.newCalls / 400);
  const Campaign campaign = RunCampaign(Failing::OperatorNew, reference_, 400, stride);
  for (const std::string& p : campaign.problems) ADD_FAILURE() << p;
  std::printf("operator new failures injected and survived: %zu in %zu runs (%zu calls in the "
              "session; %zu stopped only by the main loop)\n",
              campaign.failures, campaign.runs, reference_.newCalls, campaign.strayFailures);
  RecordProperty("injected_operator_new_failures", static_cast<int>(campaign.failures));
  // Every failure was met inside its command, none only by the main loop's guard.
  EXPECT_EQ(campaign.strayFailures, 0u);
}

}  // namespace
}  // namespace quorex
