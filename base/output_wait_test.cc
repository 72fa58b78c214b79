#include "base/output_wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "base/stop_request.h"

namespace quorex {
namespace {

// A pipe whose reader never reads: the write waits, asks its procedure between looks, and
// ends when the procedure gives up or a stop is requested (the rescue must never wait for a
// printer).
TEST(OutputWaitTest, AWriteThatCannotGoOnIsGivenUpOrStopped) {
  const std::string bytes(1 << 20, 'x');
  for (const bool byStop : {false, true}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    int asked = 0;
    const OutputWait wait = [&](int64_t stalledMs) {
      EXPECT_GE(stalledMs, 0);
      ++asked;
      if (byStop) NoteStopRequest();
      return asked < 3;
    };
    EXPECT_EQ(WriteWaiting(ends[1], bytes.data(), bytes.size(), wait), ECANCELED) << byStop;
    EXPECT_EQ(asked, byStop ? 1 : 3) << byStop;
    ForgetStopRequest();
    ::close(ends[0]);
    ::close(ends[1]);
  }
  // A reader that went away breaks the pipe: an error, at once (the writers ignore SIGPIPE).
  ::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  EXPECT_EQ(WriteWaiting(ends[1], bytes.data(), bytes.size(), {}), EPIPE);
  ::close(ends[1]);
}

}  // namespace
}  // namespace quorex
