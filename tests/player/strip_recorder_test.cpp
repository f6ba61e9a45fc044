#include "player/strip_recorder.h"

#include <gtest/gtest.h>

#include <string>

namespace torvelin {
namespace {

using State = StripRecorder::State;

constexpr int32_t kFieldWidth = 2;
constexpr int32_t kFieldHeight = 2;

// Frame k of recording r is filled with blue 10 * r + k.
Image24 Frame(int recording, int32_t k) {
  Image24 image(kFieldWidth, kFieldHeight);
  for (int32_t y = 0; y < kFieldHeight; ++y) {
    for (int32_t x = 0; x < kFieldWidth; ++x) {
      uint8_t* pixel = image.Row(y) + x * 3;
      pixel[0] = static_cast<uint8_t>(10 * recording + k);
      pixel[1] = 0;
      pixel[2] = 0;
    }
  }
  return image;
}

// The blue byte of each column of row 0 of the strip, one letter per column:
// '.' white, otherwise the value written as a number.
std::string Columns(const Image24& strip) {
  std::string text;
  for (int32_t x = 0; x < strip.Width(); ++x) {
    const uint8_t* pixel = strip.Row(0) + x * 3;
    if (!text.empty()) text += ' ';
    text += pixel[1] == 255 ? std::string(".") : std::to_string(pixel[0]);
  }
  return text;
}

// Feeds frames `from`..`to` of a cycle whose current length is `frames`;
// returns the frame numbers at which the recorder reported a finished strip.
std::string RunFrames(StripRecorder& recorder, int recording, int32_t from, int32_t to,
                      int32_t frames) {
  std::string finished;
  for (int32_t k = from; k <= to; ++k) {
    if (recorder.OnFrame(Frame(recording, k), k, frames)) finished += std::to_string(k) + ";";
  }
  return finished;
}

TEST(StripRecorder, RecordsTheCycleAfterTheRequestOnce) {
  StripRecorder recorder;
  EXPECT_TRUE(recorder.CanRequestSave());
  recorder.RequestSave();
  recorder.RequestSave();  // second press before the restart
  EXPECT_EQ(recorder.GetState(), State::Requested);
  EXPECT_FALSE(recorder.CanRequestSave());

  // The rest of the current cycle is not recorded, even its last frame.
  EXPECT_EQ(RunFrames(recorder, 1, 3, 4, 4), "");
  EXPECT_EQ(recorder.Strip().Width(), 0);

  recorder.OnCycleStart(kFieldWidth, kFieldHeight, 4);
  EXPECT_EQ(recorder.GetState(), State::Recording);
  ASSERT_EQ(recorder.Strip().Width(), kFieldWidth * 4);
  ASSERT_EQ(recorder.Strip().Height(), kFieldHeight);
  recorder.RequestSave();  // pressed while recording: ignored
  EXPECT_EQ(RunFrames(recorder, 1, 1, 4, 4), "4;");
  EXPECT_EQ(Columns(recorder.Strip()), "11 11 12 12 13 13 14 14");
  EXPECT_EQ(recorder.GetState(), State::Idle);

  // Nothing more is recorded: the extra presses were not remembered.
  recorder.OnCycleStart(kFieldWidth, kFieldHeight, 4);
  EXPECT_EQ(RunFrames(recorder, 2, 1, 4, 4), "");
  EXPECT_EQ(Columns(recorder.Strip()), "11 11 12 12 13 13 14 14");
}

TEST(StripRecorder, FramesRaisedDuringRecordingAreClippedAtTheStartWidth) {
  StripRecorder recorder;
  recorder.RequestSave();
  recorder.OnCycleStart(kFieldWidth, kFieldHeight, 3);
  EXPECT_EQ(RunFrames(recorder, 1, 1, 2, 3), "");
  EXPECT_EQ(RunFrames(recorder, 1, 3, 5, 5), "5;");
  EXPECT_EQ(Columns(recorder.Strip()), "11 11 12 12 13 13");
}

TEST(StripRecorder, FramesLoweredKeepTheStartWidthAndOldColumns) {
  StripRecorder recorder;
  recorder.RequestSave();
  recorder.OnCycleStart(kFieldWidth, kFieldHeight, 3);
  EXPECT_EQ(RunFrames(recorder, 1, 1, 2, 2), "2;");
  EXPECT_EQ(Columns(recorder.Strip()), "11 11 12 12 . .");

  // A second recording of the same width keeps the first one's last frame.
  recorder.RequestSave();
  recorder.OnCycleStart(kFieldWidth, kFieldHeight, 3);
  EXPECT_EQ(RunFrames(recorder, 2, 1, 3, 3), "3;");
  recorder.RequestSave();
  recorder.OnCycleStart(kFieldWidth, kFieldHeight, 3);
  EXPECT_EQ(RunFrames(recorder, 3, 1, 1, 1), "1;");
  EXPECT_EQ(Columns(recorder.Strip()), "31 31 22 22 23 23");
}

TEST(StripRecorder, RestartDuringRecordingFillsTheStripAgainFromTheLeft) {
  StripRecorder recorder;
  recorder.RequestSave();
  recorder.OnCycleStart(kFieldWidth, kFieldHeight, 4);
  EXPECT_EQ(RunFrames(recorder, 1, 1, 3, 4), "");
  // Frames lowered below the current frame: the engine restarts at once.
  recorder.OnCycleStart(kFieldWidth, kFieldHeight, 2);
  EXPECT_EQ(recorder.GetState(), State::Recording);
  EXPECT_EQ(recorder.Strip().Width(), kFieldWidth * 4);
  EXPECT_EQ(RunFrames(recorder, 2, 1, 2, 2), "2;");
  EXPECT_EQ(Columns(recorder.Strip()), "21 21 22 22 13 13 . .");
}

TEST(StripRecorder, NewRecordingResizesTheStripKeepingOverlap) {
  StripRecorder recorder;
  recorder.RequestSave();
  recorder.OnCycleStart(kFieldWidth, kFieldHeight, 2);
  EXPECT_EQ(RunFrames(recorder, 1, 1, 2, 2), "2;");
  recorder.RequestSave();
  recorder.OnCycleStart(kFieldWidth, kFieldHeight, 3);
  EXPECT_EQ(Columns(recorder.Strip()), "11 11 12 12 . .");
}

}  // namespace
}  // namespace torvelin
