#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <thread>
#include <type_traits>
#include <utility>

namespace torvelin {

// Whether work can run beside the calling thread: the machine has a second
// core and the build has threads (the page's WebAssembly build has none).
inline bool HasSecondCore() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return false;
#else
  // Asked once: the count is read from the system, and GIF frames ask per frame.
  static const bool hasSecond = std::thread::hardware_concurrency() > 1;
  return hasSecond;
#endif
}

// Threads at work beside the one that started them, as OnSecondCore counts
// its work while it runs: work that could start a thread more (the engine's
// sources made ahead) asks first whether a processor is left for it.
inline std::atomic<int32_t>& WorkersAtWork() {
  static std::atomic<int32_t> count{0};
  return count;
}

class AtWork {
 public:
  AtWork() { WorkersAtWork().fetch_add(1, std::memory_order_relaxed); }
  ~AtWork() { WorkersAtWork().fetch_sub(1, std::memory_order_relaxed); }
  AtWork(const AtWork&) = delete;
  AtWork& operator=(const AtWork&) = delete;
};

// Runs `work` on a thread of its own where there is a second core, else when
// its result is first asked for, on the asking thread. Either way the result
// and whatever `work` throws come from the future's get().
template <class Work>
std::future<std::invoke_result_t<Work>> OnSecondCore(Work work) {
  if (!HasSecondCore()) return std::async(std::launch::deferred, std::move(work));
  return std::async(std::launch::async, [work = std::move(work)]() mutable {
    const AtWork atWork;
    return work();
  });
}

}  // namespace torvelin
