#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace torvelin {

// Where an encoder hands a file's bytes, in order, as it makes them: a file
// being written, or memory. It may throw to stop the encoder.
using ByteSink = std::function<void(std::span<const uint8_t> bytes)>;

// Makes a whole file, handing every byte to the sink.
using FileProducer = std::function<void(const ByteSink& out)>;

// The whole file in memory, for the places that need it so.
inline std::vector<uint8_t> CollectBytes(const FileProducer& produce) {
  std::vector<uint8_t> bytes;
  produce([&bytes](std::span<const uint8_t> more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
  });
  return bytes;
}

}  // namespace torvelin
