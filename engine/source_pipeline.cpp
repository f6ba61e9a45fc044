#include "engine/source_pipeline.h"

#include <chrono>
#include <cstddef>
#include <cstring>
#include <utility>

#include "base/second_core.h"

#if defined(__linux__)
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace torvelin {

void PlotStamp(const HeatField& stamp, HeatField& field) {
  // Sixteen cells at a time, whatever the vector unit: a lane of the stamp
  // that is 0 keeps the field's heat.
  using Bytes = uint8_t __attribute__((vector_size(16)));
  const uint8_t* from = stamp.Data();
  uint8_t* to = field.Data();
  const size_t size = field.Size();
  size_t i = 0;
  for (; i + sizeof(Bytes) <= size; i += sizeof(Bytes)) {
    Bytes written;
    Bytes kept;
    std::memcpy(&written, from + i, sizeof written);
    std::memcpy(&kept, to + i, sizeof kept);
    const Bytes untouched = written == 0;
    const Bytes merged = (kept & untouched) | written;
    std::memcpy(to + i, &merged, sizeof merged);
  }
  for (; i < size; ++i) {
    if (from[i] != 0) to[i] = from[i];
  }
}

namespace {

// Frames measured before the gauge says anything, and the weight of each new
// frame in its running means.
constexpr int32_t kFramesToMeasure = 4;
constexpr double kNewFrameWeight = 0.125;
// Shorter passes or sources leave too little to overlap to pay for the
// hand-over.
constexpr double kShortestOverlapNanoseconds = 15'000;
// Sources this much longer than the passes would keep the engine waiting.
constexpr double kLongestSourcesAgainstPasses = 1.5;

// The engine waiting for a frame spins this long before it sleeps: waking a
// sleeping thread takes tens of microseconds on virtual machines, but a spin
// costs processor time, and a longer one would cost more than it saves.
constexpr auto kSpinLimit = std::chrono::microseconds(10);
constexpr int kSpinsBetweenClockReads = 16;

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Keeps the worker off the processor the engine runs on now. A thread woken
// from sleep is often put on its waker's processor when its own is idle in a
// virtual machine (an idle virtual processor counts as taken), and there it
// waits for the engine to sleep: the two would take turns on one processor.
void KeepOffThisProcessor(std::thread& worker) {
#if defined(__linux__)
  cpu_set_t set;
  const int here = sched_getcpu();
  if (here < 0 || sched_getaffinity(0, sizeof set, &set) != 0) return;
  if (!CPU_ISSET(here, &set) || CPU_COUNT(&set) < 2) return;
  CPU_CLR(here, &set);
  pthread_setaffinity_np(worker.native_handle(), sizeof set, &set);
#else
  (void)worker;
#endif
}

}  // namespace

void SourcesAheadGauge::Add(int64_t sourcesNanoseconds, int64_t passesNanoseconds) {
  const double weight = frames_ == 0 ? 1.0 : kNewFrameWeight;
  sources_ += weight * (static_cast<double>(sourcesNanoseconds) - sources_);
  passes_ += weight * (static_cast<double>(passesNanoseconds) - passes_);
  if (frames_ < kFramesToMeasure) ++frames_;
}

bool SourcesAheadGauge::Pays() const {
  return frames_ >= kFramesToMeasure && sources_ >= kShortestOverlapNanoseconds &&
         passes_ >= kShortestOverlapNanoseconds &&
         sources_ <= kLongestSourcesAgainstPasses * passes_;
}

bool CanRunSourcesAhead() {
  if (SharingTheCores::OnThisThread()) return false;
  // This thread, the worker, and the work already running beside others.
  const auto busy = static_cast<unsigned>(WorkersAtWork().load(std::memory_order_relaxed));
  return CoreCount() >= 2 + busy;
}

// Linux: the futex itself, with the count of sleepers telling the waker
// whether a system call is needed at all. Both sides use sequentially
// consistent steps, so a sleeper either sees the new value or is seen.
#if defined(__linux__)
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
              std::atomic<uint32_t>::is_always_lock_free);

uint32_t SourcePipeline::Count::WaitWhile(uint32_t old) {
  uint32_t now = value.load();
  while (now == old) {
    sleepers.fetch_add(1);
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&value), FUTEX_WAIT_PRIVATE, old, nullptr,
            nullptr, 0);
    sleepers.fetch_sub(1);
    now = value.load();
  }
  return now;
}

void SourcePipeline::Count::Set(uint32_t newValue) {
  value.store(newValue);
  if (sleepers.load() != 0) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&value), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr,
            0);
  }
}
#else
uint32_t SourcePipeline::Count::WaitWhile(uint32_t old) {
  uint32_t now = value.load();
  if (now != old) return now;
  std::unique_lock lock(mutex);
  sleepers.fetch_add(1);
  moved.wait(lock, [&] { return (now = value.load()) != old; });
  sleepers.fetch_sub(1);
  return now;
}

void SourcePipeline::Count::Set(uint32_t newValue) {
  value.store(newValue);
  if (sleepers.load() != 0) {
    // Taking the lock orders this with a sleeper between its test and its wait.
    { const std::lock_guard lock(mutex); }
    moved.notify_one();
  }
}
#endif

void SourcePipeline::Work(Shared& shared) {
  uint32_t made = 0;
  for (;;) {
    uint32_t taken = shared.taken.value.load(std::memory_order_acquire);
    // Sleeps when far enough ahead, until half the frames are taken.
    while (made - taken == kAhead && !shared.stopping.load(std::memory_order_acquire)) {
      taken = shared.taken.WaitWhile(taken);
    }
    if (shared.stopping.load(std::memory_order_acquire)) return;
    SourceFrame& frame = shared.frames[made % kAhead];
    frame.failed = false;
    try {
      shared.make(frame);
    } catch (...) {
      // The engine runs that frame itself and meets the same error there.
      frame.failed = true;
    }
    shared.made.Set(++made);
    if (frame.failed) return;
  }
}

void SourcePipeline::Start(MakeFrame make) {
  Stop();
  shared_ = std::make_unique<Shared>();
  shared_->make = std::move(make);
  shared_->worker = std::thread(Work, std::ref(*shared_));
  KeepOffThisProcessor(shared_->worker);
}

SourceFrame& SourcePipeline::Next() {
  Shared& shared = *shared_;
  const uint32_t next = shared.taken.value.load(std::memory_order_relaxed);
  uint32_t made = shared.made.value.load(std::memory_order_acquire);
  if (made == next) {
    const auto until = std::chrono::steady_clock::now() + kSpinLimit;
    for (int spin = 1; made == next; ++spin) {
      Relax();
      made = shared.made.value.load(std::memory_order_acquire);
      if (spin % kSpinsBetweenClockReads == 0 && std::chrono::steady_clock::now() > until) break;
    }
  }
  if (made == next) shared.made.WaitWhile(next);
  return shared.frames[next % kAhead];
}

void SourcePipeline::Release() {
  Shared& shared = *shared_;
  const uint32_t taken = shared.taken.value.load(std::memory_order_relaxed) + 1;
  // The worker is woken only once half the frames are free: one wake-up for
  // several frames.
  if (shared.made.value.load(std::memory_order_acquire) - taken <= kAhead / 2) {
    shared.taken.Set(taken);
  } else {
    shared.taken.value.store(taken, std::memory_order_release);
  }
}

void SourcePipeline::Stop() {
  if (!shared_) return;
  shared_->stopping.store(true);
  // A change of the count the worker may sleep on, so that it wakes.
  shared_->taken.Set(shared_->taken.value.load() + 1);
  shared_->worker.join();
  shared_.reset();
}

}  // namespace torvelin
