#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include "base/byte_sink.h"
#include "base/second_core.h"

namespace torvelin {

// Files (or the pieces of one, such as a GIF's frames) written one after
// another, each made while the one before is being written: the next
// `ahead` are made on other cores, each whole in memory until its turn,
// while the one being written streams as it is made. Meant for many small
// files (frames), never for one large one. The producers must be safe to
// run side by side; while they run beside each other they share the cores
// (SharingTheCores). Where there is no second core, nothing is made ahead.
class MadeAhead {
 public:
  // Replaces each producer with one that takes its turn among them.
  MadeAhead(const std::vector<FileProducer*>& producers, size_t ahead)
      : state_(std::make_shared<State>()) {
    if (!HasSecondCore() || ahead == 0 || producers.size() < 2) return;
    state_->ahead = ahead;
    state_->made.resize(producers.size());
    for (size_t i = 0; i < producers.size(); ++i) {
      state_->original.push_back(std::move(*producers[i]));
      *producers[i] = [state = state_, i](const ByteSink& out) { state->Produce(i, out); };
    }
  }
  MadeAhead(const MadeAhead&) = delete;
  MadeAhead& operator=(const MadeAhead&) = delete;
  // Waits for whatever is still being made: what it refers to may go next.
  ~MadeAhead() { state_->WaitForAll(); }

 private:
  struct State {
    size_t ahead = 0;
    std::vector<FileProducer> original;
    std::vector<std::future<std::vector<uint8_t>>> made;
    size_t started = 0;  // files 0 .. started - 1 are being made or written

    // Asked for in order, each once, on the writing thread.
    void Produce(size_t i, const ByteSink& out) {
      const bool madeAhead = i < started;
      started = std::max(started, i + 1);
      for (; started < std::min(made.size(), i + 1 + ahead); ++started) {
        made[started] = std::async(std::launch::async, [produce = original[started]] {
          const SharingTheCores sharing;
          return CollectBytes(produce);
        });
      }
      if (!madeAhead) {
        const SharingTheCores sharing;
        original[i](out);
        return;
      }
      const std::vector<uint8_t> bytes = made[i].get();
      out(bytes);
    }

    void WaitForAll() {
      for (auto& file : made) {
        if (file.valid()) file.wait();
      }
    }
  };

  std::shared_ptr<State> state_;
};

}  // namespace torvelin
