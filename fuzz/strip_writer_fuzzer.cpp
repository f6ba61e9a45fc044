// The strip recorder driven by arbitrary sizes, frame counts and event
// orders, and the BMP encoding of whatever strip results.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/bmp.h"
#include "player/strip_recorder.h"
#include "render/image.h"

namespace {

// Hands out the fuzzer's bytes in turn. Once they run out Byte gives 0, so reads past the end are
// harmless and the same input replays the same run.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Both ends are included and hi must not be below lo. For -2 to 42 the span is 45, so a raw
  // value of 100 leaves 10 and gives 8.
  int32_t Between(int32_t lo, int32_t hi) {
    const uint32_t raw = uint32_t{Byte()} | uint32_t{Byte()} << 8;
    return lo + static_cast<int32_t>(raw % static_cast<uint32_t>(hi - lo + 1));
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Copies the bytes because the header fields read below, at offsets 2 and 18, are not aligned to
// four bytes.
uint32_t ReadLe32(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const int32_t width = in.Between(1, 96);
  const int32_t height = in.Between(1, 64);
  torvelin::Image24 frame(width, height);
  for (int32_t y = 0; y < height; ++y) std::memset(frame.Row(y), in.Byte(), frame.RowBytes());

  torvelin::StripRecorder recorder;
  // The cap of 64 events bounds the work for long inputs.
  for (int step = 0; step < 64 && !in.Empty(); ++step) {
    switch (in.Byte() % 3) {
      case 0:
        recorder.RequestSave();
        break;
      case 1:
        recorder.OnCycleStart(width, height, in.Between(1, 40));
        break;
      default:
        // Frame numbers run from -2 to 42 against counts of 1 to 40, so numbers below zero and
        // beyond the count reach the recorder too.
        recorder.OnFrame(frame, in.Between(-2, 42), in.Between(1, 40));
        break;
    }
  }
  const torvelin::Image24& strip = recorder.Strip();
  if (strip.Width() == 0 || strip.Height() == 0) return 0;
  const auto bmp = torvelin::EncodeBmp(strip);
  // Rows are padded to four bytes: a width of 5 takes 15 bytes, stored as 16.
  const size_t rowBytes = (static_cast<size_t>(strip.Width()) * 3 + 3) / 4 * 4;
  if (bmp.size() != 54 + rowBytes * static_cast<size_t>(strip.Height())) __builtin_trap();
  if (ReadLe32(bmp.data() + 2) != bmp.size()) __builtin_trap();
  if (ReadLe32(bmp.data() + 18) != static_cast<uint32_t>(strip.Width())) __builtin_trap();
  return 0;
}
