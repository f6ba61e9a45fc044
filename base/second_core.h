#pragma once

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

// Runs `work` on a thread of its own where there is a second core, else when
// its result is first asked for, on the asking thread. Either way the result
// and whatever `work` throws come from the future's get().
template <class Work>
std::future<std::invoke_result_t<Work>> OnSecondCore(Work work) {
  return std::async(HasSecondCore() ? std::launch::async : std::launch::deferred, std::move(work));
}

}  // namespace torvelin
