#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/image.h"

namespace torvelin {

// How the metadata lists frames: an array of named entries, or an object
// keyed by name.
enum class JsonLayout { Array, Hash, kCount };  // kCount: not a layout, how many there are

// Which Godot a SpriteFrames resource is written for.
enum class GodotVersion { Godot3, Godot4, kCount };  // kCount: how many there are

// Frames cropped to one rectangle: where that rectangle lies in the whole
// frame, in the picture's pixels (scaled), and the whole frame's size.
struct SpriteTrim {
  PixelRect placed;
  int32_t sourceWidth = 0;
  int32_t sourceHeight = 0;
};

// One frame as the metadata lists it: its name and where it lies in its
// picture.
struct SpriteFrame {
  std::string name;
  PixelRect rect;
  // Set when frames differ (a packed atlas of several effects): this
  // frame's crop and duration, in place of the sheet's.
  std::optional<SpriteTrim> trim = {};
  std::optional<int32_t> durationMs = {};
};

// One picture file and the frames on it.
struct SpritePicture {
  std::string image;  // bare file name
  int32_t width = 0;
  int32_t height = 0;
  std::vector<SpriteFrame> frames;
};

// The point of the whole frame, in fractions of its width and height, that
// a sprite's position means.
struct SpriteAnchor {
  double x = 0.5;
  double y = 0.5;
};

// One of several animations on the pictures: frames first .. first+count-1
// of the frames listed, in order.
struct SpriteAnimation {
  std::string name;
  size_t first = 0;
  size_t count = 0;
  // Set for animations of different effects: its own rate and looping, in
  // place of the sheet's.
  std::optional<int32_t> framesPerSecond = {};
  std::optional<bool> loops = {};
};

struct SpriteSheetInfo {
  // One sheet, or one picture per frame for a sequence of frame files.
  std::vector<SpritePicture> pictures;
  bool alpha = false;
  int32_t framesPerSecond = 15;
  int32_t frameDurationMs = 67;  // each frame's `duration`
  JsonLayout layout = JsonLayout::Array;
  std::string animation = "loop";  // the animation's name: the export's title
  bool loops = true;               // false: played once, stopping on the last frame
  std::optional<SpriteTrim> trim;
  std::optional<SpriteAnchor> anchor;  // written in every frame's entry when set
  // Empty: one animation, `animation`, of every frame. Else these, each
  // with its tag, all at the same rate and looping alike.
  std::vector<SpriteAnimation> animations;
  GodotVersion godotVersion = GodotVersion::Godot3;  // for the Godot resource
  // Several pictures also loadable as linked packs (PixiJS's
  // related_multi_packs): the first picture's `frames` and image fields as a
  // one-sheet file has them, beside `textures`, and these files, each a
  // one-sheet file of another picture.
  std::vector<std::string> relatedPacks;
  bool listsAnimations = true;  // false: a linked pack, without animations or tags
};

// The animations of the info: its list, or the one of every frame.
std::vector<SpriteAnimation> AnimationsOf(const SpriteSheetInfo& info);
// An animation's rate and looping: its own, else the sheet's.
int32_t FramesPerSecondOf(const SpriteSheetInfo& info, const SpriteAnimation& animation);
bool LoopsOf(const SpriteSheetInfo& info, const SpriteAnimation& animation);

// Sprite-sheet metadata. For one sheet: `frames` (an array of entries named
// by `filename`, or an object keyed by name; trimmed frames give their place
// in the whole frame in `spriteSourceSize` and its size in `sourceSize`; with
// an anchor, each entry ends in `anchor` {x, y}, which Phaser and PixiJS apply),
// `animations` with the one animation listing every frame name in order, and
// `meta` (image, size, scale "1": the rectangles are in the picture's own
// pixels, frame rate, `loop`, and one tag over every frame whose `repeat` is
// "1" when the animation plays once). For several pictures, `textures` holds
// one such image/size/scale/frames entry per file instead of `frames` and the
// image fields of `meta`, its scale the same string "1".
std::string EncodeSpriteSheetJson(const SpriteSheetInfo& info);

}  // namespace torvelin
