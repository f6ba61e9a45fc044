#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace torvelin {

// How far long work has come, on a terminal: one line, rewritten in place,
// shown only once the work has run for a second and cleared at the end.
// Disabled (output not a terminal) it prints nothing.
class TerminalProgress {
 public:
  using Clock = std::chrono::steady_clock;

  TerminalProgress(std::ostream& out, bool enabled,
                   std::function<Clock::time_point()> now = Clock::now);
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;
  ~TerminalProgress() { Finish(); }
  // A ProgressReport: never asks to stop. Work on several threads may report
  // side by side; a report behind one already shown for the same work is
  // not shown.
  bool operator()(std::string_view what, int64_t done, int64_t total);
  // Clears the line, if one was shown, before anything else is printed.
  void Finish();

 private:
  std::ostream& out_;
  bool enabled_;
  std::function<Clock::time_point()> now_;
  Clock::time_point start_;
  Clock::time_point lastShown_{};
  bool shown_ = false;
  std::mutex mutex_;
  std::string lastWhat_;
  int64_t lastDone_ = 0;
};

}  // namespace torvelin
