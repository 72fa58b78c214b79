/*
 * Checks the command line parser through a table of argument lists, each with the action, names
 * and error it must give, and then the standard input query and the fixed texts. No terminal or
 * file is needed, since parsing works on the strings alone.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorex {
namespace {

// Taking a vector lets the tests write a braced list, which does not convert to the parser's span.
// The views point to string literals, and the result owns its strings, so nothing dangles after
// the return.
CommandLine Parse(std::vector<std::string_view> arguments) { return ParseCommandLine(arguments); }

TEST(CommandLineTest, ArgumentsGiveTheirActionAndNames) {
  struct Case {
    std::vector<std::string_view> arguments;
    CommandLineAction action;
    std::vector<std::string> names;
    std::string error;
  };
  // The rows pair up neighbouring rules: --help after -x still gives Help, while -x before -y
  // gives Usage with the first one's message and no names.
  const std::vector<Case> cases = {
      {{}, CommandLineAction::Run, {}, ""},
      {{"a.qxs", "b.csv"}, CommandLineAction::Run, {"a.qxs", "b.csv"}, ""},
      {{"-"}, CommandLineAction::Run, {"-"}, ""},
      {{"a.qxs", "-", "c"}, CommandLineAction::Run, {"a.qxs", "-", "c"}, ""},
      {{"--help"}, CommandLineAction::Help, {}, ""},
      {{"-h"}, CommandLineAction::Help, {}, ""},
      {{"--version"}, CommandLineAction::Version, {}, ""},
      {{"a.qxs", "--version", "--bogus"}, CommandLineAction::Version, {}, ""},
      // "--" ends the options: what follows is a name, however it looks.
      {{"--", "--help"}, CommandLineAction::Run, {"--help"}, ""},
      {{"--", "-x", "--", "-"}, CommandLineAction::Run, {"-x", "--", "-"}, ""},
      {{"a", "--", "--version"}, CommandLineAction::Run, {"a", "--version"}, ""},
      {{"--bogus"}, CommandLineAction::Usage, {}, "unknown option --bogus"},
      {{"a.qxs", "-x", "--help"}, CommandLineAction::Help, {}, ""},
      {{"-x", "-y"}, CommandLineAction::Usage, {}, "unknown option -x"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (std::string_view a : c.arguments) shown += std::string(a) + " ";
    // Names the arguments of the row in any failure below, as all rows share the same three
    // checks.
    SCOPED_TRACE(shown);
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.names, c.names);
    EXPECT_EQ(line.error, c.error);
  }
}

TEST(CommandLineTest, DashNamesStandardInputOnlyAsAWholeArgument) {
  EXPECT_TRUE(Parse({"a", "-"}).readsStandardInput());
  EXPECT_FALSE(Parse({"a"}).readsStandardInput());
  EXPECT_TRUE(Parse({"--", "-"}).readsStandardInput());
}

TEST(CommandLineTest, UsageAndVersionTexts) {
  EXPECT_TRUE(UsageText().starts_with("Usage: quorex "));
  EXPECT_TRUE(UsageText().ends_with("\n"));
  EXPECT_NE(UsageText().find("--version"), std::string_view::npos);
  EXPECT_EQ(ProgramVersionText(), "quorex (Tessarine Calc) 2.0\n");
}

}  // namespace
}  // namespace quorex
