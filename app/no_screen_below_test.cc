// The libraries below the app.application draw nothing and wait for no key: run against the
// scripted terminal with no key queued, their operations leave the screen as it was.
#include <gtest/gtest.h>

#include <string>

#include "cells/cell.h"
#include "cells/cell_table.h"
#include "cells/text_buffer.h"
#include "console/test_console.h"
#include "formula/formula_parser.h"

namespace quorex {
namespace {

TEST(FormulaParserScreenTest, ASyntaxErrorComesBackWithoutTouchingScreenOrKeys) {
  ScriptedConsole console;
  CellTable cells;
  TextBuffer text;
  ASSERT_TRUE(text.Assign("1 2"));
  FormulaParser parser;
  parser.Init(cells, text, MaxColumns, MaxRows);
  const std::string before = console.RowText(25);
  ParseResult result;
  // No key is queued: a parse that waited for one would end the run.
  EXPECT_TRUE(console.Run([&] { result = parser.Parse(); }));
  EXPECT_EQ(result.error, SyntaxError::ExpectedOperator);
  EXPECT_EQ(result.message(), "Expected operator");
  EXPECT_EQ(result.position, 3);
  EXPECT_EQ(console.RowText(25), before);
  EXPECT_EQ(console.Bells(), 0);
}

}  // namespace
}  // namespace quorex
