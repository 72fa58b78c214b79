// The number type of every cell value and formula result: the 80-bit extended real.
#pragma once

namespace quorex {

using Real = long double;

}  // namespace quorex
