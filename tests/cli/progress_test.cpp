/*
 * Drives TerminalProgress with a clock the tests move by hand and compares the bytes it writes to
 * a string stream, so its quiet first second and its limit on rewrites are checked without any
 * waiting.
 */
#include "cli/progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace torvelin {
namespace {

using namespace std::chrono_literals;

struct FakeClock {
  TerminalProgress::Clock::time_point now{};
  auto Source() {
    // The lambda holds this, so the clock has to stay where it is and outlive the progress object;
    // moving now on is seen the next time the lambda is called.
    return [this] { return now; };
  }
};

TEST(TerminalProgress, QuietForASecondThenOneLineRewrittenAtMostTenTimesASecond) {
  FakeClock clock;
  std::ostringstream out;
  {
    TerminalProgress progress(out, true, clock.Source());
    progress("rendering", 1, 4);
    clock.now += 999ms;
    progress("rendering", 2, 4);
    EXPECT_EQ(out.str(), "");  // quick work shows nothing
    clock.now += 1ms;
    progress("rendering", 2, 4);
    EXPECT_EQ(out.str(), "\r\x1b[Krendering: 50%");
    clock.now += 50ms;
    progress("rendering", 3, 4);  // too soon: not shown
    clock.now += 50ms;
    progress("encoding", 7, 7);
    EXPECT_EQ(out.str(), "\r\x1b[Krendering: 50%\r\x1b[Kencoding: 100%");
  }
  // Leaving clears the line, so what is printed next starts clean.
  EXPECT_EQ(out.str(), "\r\x1b[Krendering: 50%\r\x1b[Kencoding: 100%\r\x1b[K");
}

TEST(TerminalProgress, PrintsNothingWhenNotATerminal) {
  FakeClock clock;
  std::ostringstream out;
  {
    TerminalProgress progress(out, false, clock.Source());
    clock.now += 10s;
    EXPECT_TRUE(progress("rendering", 1, 2));
  }
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace torvelin
