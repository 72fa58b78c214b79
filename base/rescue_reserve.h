// The rescue reserve: address space taken at start-up and given back just before the rescue
// files are written (or a fatal end writes them), so that a program whose sheets took every
// byte it may have can still write them: the writer's buffer, the stream's, the names.
#pragma once

#include <cstddef>

namespace quorex {

// The bytes held.
inline constexpr std::size_t RescueReserveBytes = 2 * 1024 * 1024;

// Takes the reserve (once; nothing when it is held already). False when the system gave none.
bool TakeRescueReserve() noexcept;

// Gives the reserve back to the system; nothing when none is held.
void ReleaseRescueReserve() noexcept;

// True while the reserve is held.
bool RescueReserveHeld() noexcept;

}  // namespace quorex
