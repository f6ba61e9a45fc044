#include "cli/progress.h"

#include <utility>

namespace torvelin {

namespace {

constexpr std::chrono::milliseconds kQuietFor{1000};
constexpr std::chrono::milliseconds kEvery{100};

}  // namespace

TerminalProgress::TerminalProgress(std::ostream& out, bool enabled,
                                   std::function<Clock::time_point()> now)
    : out_(out), enabled_(enabled), now_(std::move(now)), start_(now_()) {}

bool TerminalProgress::operator()(std::string_view what, int64_t done, int64_t total) {
  if (!enabled_ || total <= 0) return true;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (what == lastWhat_ && done < lastDone_) return true;
  if (what != lastWhat_) lastWhat_ = what;
  lastDone_ = done;
  const Clock::time_point now = now_();
  if (now - start_ < kQuietFor || (shown_ && now - lastShown_ < kEvery)) return true;
  lastShown_ = now;
  shown_ = true;
  const int64_t percent = done >= total ? 100 : done * 100 / total;
  out_ << "\r\x1b[K" << what << ": " << percent << "%" << std::flush;
  return true;
}

void TerminalProgress::Finish() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!shown_) return;
  out_ << "\r\x1b[K" << std::flush;
  shown_ = false;
}

}  // namespace torvelin
