#include "base/made_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/atomic_write.h"
#include "tests/support/temp_folder.h"

namespace torvelin {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

std::string ChunkText(size_t i, size_t chunk) {
  std::string text = std::to_string(i);
  text += ':';
  text += std::to_string(chunk);
  text += ';';
  return text;
}

// File i: i + 1 chunks of bytes that name it, handed over a few at a time.
FileProducer NumberedFile(size_t i, std::atomic<int>& running, std::atomic<int>& mostRunning) {
  return [i, &running, &mostRunning](const ByteSink& out) {
    const int now = ++running;
    for (int seen = mostRunning; now > seen && !mostRunning.compare_exchange_weak(seen, now);) {
    }
    for (size_t chunk = 0; chunk <= i; ++chunk) {
      const std::string text = ChunkText(i, chunk);
      out({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    }
    --running;
  };
}

std::vector<uint8_t> Expected(size_t i) {
  std::string text;
  for (size_t chunk = 0; chunk <= i; ++chunk) {
    text += ChunkText(i, chunk);
  }
  return {text.begin(), text.end()};
}

TEST(MadeAhead, EveryFileGetsItsOwnBytesWhateverIsMadeAhead) {
  for (const size_t ahead : {0, 1, 3, 40}) {
    TempFolder folder;
    std::atomic<int> running = 0;
    std::atomic<int> mostRunning = 0;
    std::vector<FileContent> files;
    constexpr size_t kFiles = 25;
    for (size_t i = 0; i < kFiles; ++i) {
      files.emplace_back(folder / ('f' + std::to_string(i)), NumberedFile(i, running, mostRunning));
    }
    std::vector<FileProducer*> producers;
    for (FileContent& file : files) producers.push_back(&file.produce);
    {
      const MadeAhead made(producers, ahead);
      WriteFilesAtomically(files);
    }
    for (size_t i = 0; i < kFiles; ++i) {
      EXPECT_EQ(ReadBytes(folder / ('f' + std::to_string(i))), Expected(i))
          << "file " << i << ", " << ahead << " ahead";
    }
    // Never more at once than the one written and those ahead of it.
    EXPECT_LE(mostRunning, static_cast<int>(ahead) + 1);
    if (!HasSecondCore() || ahead == 0) {
      EXPECT_EQ(mostRunning, 1);
    }
  }
}

TEST(MadeAhead, AFailureMadeAheadStopsTheWriteAtItsTurnWithNothingWritten) {
  TempFolder folder;
  std::atomic<int> running = 0;
  std::atomic<int> mostRunning = 0;
  std::vector<FileContent> files;
  for (size_t i = 0; i < 6; ++i) {
    files.emplace_back(
        folder / ('f' + std::to_string(i)),
        i == 3 ? FileProducer([](const ByteSink&) { throw std::runtime_error("frame 3 failed"); })
               : NumberedFile(i, running, mostRunning));
  }
  std::vector<FileProducer*> producers;
  for (FileContent& file : files) producers.push_back(&file.produce);
  const MadeAhead made(producers, 2);
  try {
    WriteFilesAtomically(files);
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "frame 3 failed");
  }
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
}  // namespace torvelin
