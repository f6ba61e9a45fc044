#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <future>
#include <thread>
#include <type_traits>
#include <utility>

#ifdef __linux__
#include <sched.h>
#endif

namespace torvelin {

// The cores this process may run on, asked once (it is read from the system,
// and GIF frames ask per frame): on Linux those its CPU affinity allows, as
// `taskset` or a container's CPU set narrows them; elsewhere the machine's.
// One in the page's WebAssembly build, which has no threads.
inline unsigned CoreCount() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;
#else
  static const unsigned count = [] {
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
      return static_cast<unsigned>(CPU_COUNT(&allowed));
    }
#endif
    return std::max(std::thread::hardware_concurrency(), 1u);
  }();
  return count;
#endif
}

// Whether work can run beside the calling thread: there is a second core and
// the build has threads.
inline bool HasSecondCore() {
  return CoreCount() > 1;
}

// Marks, while it lives, the work of the thread it is made on as one of
// several pieces of work that already share the cores between them (files
// made ahead of the one being written): such work starts no helpers of its
// own, which would only crowd the same cores.
class SharingTheCores {
 public:
  SharingTheCores() : was_(Flag()) { Flag() = true; }
  SharingTheCores(const SharingTheCores&) = delete;
  SharingTheCores& operator=(const SharingTheCores&) = delete;
  ~SharingTheCores() { Flag() = was_; }

  static bool OnThisThread() { return Flag(); }

 private:
  static bool& Flag() {
    thread_local bool sharing = false;
    return sharing;
  }
  bool was_;
};

// How many threads one piece of work may start beside the calling one: one
// for each other core, up to three, leaving the rest of a shared machine to
// others; none where the calling thread already shares the cores.
inline size_t OtherCoresToUse() {
  constexpr unsigned kMostBeside = 3;
  if (SharingTheCores::OnThisThread()) return 0;
  return std::min(CoreCount() - 1, kMostBeside);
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
