// ShowErrorAndWait: the procedure through which code below the application tells the user of
// an error at the moment it meets it. The layer that owns the screen passes one down (the
// error line's ShowError, console/message_line.h); code that takes one says by its signature
// that it may wait for a key. Code without a screen passes one that shows nothing.
#pragma once

#include <string_view>

namespace quorex {

// Shows an error message and waits until the user has acknowledged it.
using ShowErrorAndWait = void (*)(std::string_view message);

// A ShowErrorAndWait that shows nothing and returns at once.
inline void ShowNoError(std::string_view) {}

}  // namespace quorex
