/*
 * Looks a message up by the error's number, so the table must stay in the enum's order.
 */
#include "formula/syntax_error.h"

#include <cstddef>
#include <iterator>

namespace quorex {
namespace {

// The syntax error messages, by SyntaxError.
constexpr std::string_view kSyntaxErrors[] = {
    "",
    "Parser stack overflow",
    "Bad cell range",
    "Expected expression",
    "Expected operator",
    "Expected open paren",
    "Expected cell",
    "Expected operator or closed paren",
    "Wrong number of arguments",
};

}  // namespace

std::string_view SyntaxErrorMessage(SyntaxError error) {
  const auto n = static_cast<std::size_t>(error);
  // The nine entries cover 0 to 8; a 9 cast to the enum gets an empty view.
  return n < std::size(kSyntaxErrors) ? kSyntaxErrors[n] : std::string_view();
}

}  // namespace quorex
