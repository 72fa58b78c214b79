// The painter asks for no memory while it paints: the error line that reports a lack of
// memory is painted when there is none (every operator new failing), however much of the
// screen changed, the bytes going out through the owner's flush when its storage is full.
#include "console/curses_painter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "base/test_new_failure.h"
#include "console/curses_terminfo.h"
#include "console/virtual_screen.h"

namespace quorex {
namespace {

TEST(CursesPainterTest, PaintsWithoutAskingForMemory) {
  const std::optional<Terminfo> terminfo = Terminfo::Load("xterm-256color", STDOUT_FILENO);
  if (!terminfo) GTEST_SKIP() << "no xterm-256color description";
  for (const bool utf8 : {true, false}) {
    CursesPainter painter(*terminfo, ColourMode::Colour, utf8);
    // The flush sends into storage made beforehand.
    std::string sent;
    sent.reserve(8 * 1024 * 1024);
    int flushes = 0;
    painter.SetFlush([&] {
      sent += painter.output();
      painter.output().clear();
      ++flushes;
    });
    const TerminalSize size{100, 255};
    VirtualScreen first(100, 255);
    // Every cell changes, each with its own colours and a glyph beyond ASCII now and then.
    VirtualScreen second(100, 255);
    for (int y = 1; y <= 100; ++y) {
      for (int x = 1; x <= 255; ++x) {
        second.SetCell(
            x, y, ScreenCell{static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(x + y * 3)});
      }
    }
    {
      NewFailureScope failing;
      failing.FailAll();
      EXPECT_NO_THROW(painter.Paint(first, size)) << utf8;  // the first paint too
      EXPECT_NO_THROW(painter.Paint(second, size)) << utf8;
      EXPECT_NO_THROW(painter.Paint(first, size)) << utf8;  // and back
      EXPECT_NO_THROW(painter.Append("\a")) << utf8;
      EXPECT_EQ(failing.failures(), 0u) << utf8;
    }
    EXPECT_GT(flushes, 0) << utf8;  // more than the storage held
    EXPECT_GT(sent.size() + painter.output().size(), CursesPainter::OutputCapacity) << utf8;
  }
}

}  // namespace
}  // namespace quorex
