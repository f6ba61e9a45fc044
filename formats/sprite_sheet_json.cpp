#include "formats/sprite_sheet_json.h"

#include <nlohmann/json.hpp>

#include "version.h"

namespace torvelin {

namespace {

using Json = nlohmann::ordered_json;

// `scale`: the rectangles are in the picture's own pixels. A string, as
// TexturePacker writes it, on sheets and frame files alike.
constexpr const char* kUnscaled = "1";

Json Rect(const PixelRect& rect) {
  return {{"x", rect.x}, {"y", rect.y}, {"w", rect.w}, {"h", rect.h}};
}

Json Size(int32_t w, int32_t h) {
  return {{"w", w}, {"h", h}};
}

// The frames of one picture in the chosen layout.
Json Frames(const SpritePicture& picture, const SpriteSheetInfo& info) {
  const JsonLayout layout = info.layout;
  Json frames = layout == JsonLayout::Array ? Json::array() : Json::object();
  for (const SpriteFrame& frame : picture.frames) {
    const SpriteTrim whole{{0, 0, frame.rect.w, frame.rect.h}, frame.rect.w, frame.rect.h};
    const std::optional<SpriteTrim>& cut = frame.trim ? frame.trim : info.trim;
    const SpriteTrim& trim = cut ? *cut : whole;
    Json entry = {{"frame", Rect(frame.rect)},
                  {"rotated", false},
                  {"trimmed", cut.has_value()},
                  {"spriteSourceSize", Rect(trim.placed)},
                  {"sourceSize", Size(trim.sourceWidth, trim.sourceHeight)},
                  {"duration", frame.durationMs.value_or(info.frameDurationMs)}};
    if (info.anchor) entry["anchor"] = {{"x", info.anchor->x}, {"y", info.anchor->y}};
    if (layout == JsonLayout::Array) {
      Json named = {{"filename", frame.name}};
      named.update(entry);
      frames.push_back(std::move(named));
    } else {
      frames[frame.name] = std::move(entry);
    }
  }
  return frames;
}

}  // namespace

std::vector<SpriteAnimation> AnimationsOf(const SpriteSheetInfo& info) {
  if (!info.animations.empty()) return info.animations;
  size_t count = 0;
  for (const SpritePicture& picture : info.pictures) count += picture.frames.size();
  return {{info.animation, 0, count}};
}

int32_t FramesPerSecondOf(const SpriteSheetInfo& info, const SpriteAnimation& animation) {
  return animation.framesPerSecond.value_or(info.framesPerSecond);
}

bool LoopsOf(const SpriteSheetInfo& info, const SpriteAnimation& animation) {
  return animation.loops.value_or(info.loops);
}

std::string EncodeSpriteSheetJson(const SpriteSheetInfo& info) {
  const char* format = info.alpha ? "RGBA8888" : "RGB888";
  std::vector<std::string> names;
  for (const SpritePicture& picture : info.pictures) {
    for (const SpriteFrame& frame : picture.frames) names.push_back(frame.name);
  }
  Json document;
  Json meta = {{"app", "Torvelin"}, {"version", kVersion}};
  if (info.pictures.size() == 1 || !info.relatedPacks.empty()) {
    const SpritePicture& sheet = info.pictures.front();
    document["frames"] = Frames(sheet, info);
    meta["image"] = sheet.image;
    meta["format"] = format;
    meta["size"] = Size(sheet.width, sheet.height);
    meta["scale"] = kUnscaled;
    if (!info.relatedPacks.empty()) meta["related_multi_packs"] = info.relatedPacks;
  }
  if (info.pictures.size() > 1) {
    Json textures = Json::array();
    for (const SpritePicture& picture : info.pictures) {
      textures.push_back({{"image", picture.image},
                          {"format", format},
                          {"size", Size(picture.width, picture.height)},
                          {"scale", kUnscaled},
                          {"frames", Frames(picture, info)}});
    }
    document["textures"] = std::move(textures);
  }
  Json animations = Json::object();
  Json tags = Json::array();
  const std::vector<SpriteAnimation> listed =
      info.listsAnimations ? AnimationsOf(info) : std::vector<SpriteAnimation>{};
  for (const SpriteAnimation& animation : listed) {
    Json frames = Json::array();
    for (size_t k = 0; k < animation.count; ++k) frames.push_back(names[animation.first + k]);
    animations[animation.name] = std::move(frames);
    // Aseprite's tags repeat forever without `repeat`, else that many times.
    Json tag = {{"name", animation.name},
                {"from", animation.first},
                {"to", static_cast<int64_t>(animation.first + animation.count) - 1},
                {"direction", "forward"}};
    if (!LoopsOf(info, animation)) tag["repeat"] = "1";
    tags.push_back(std::move(tag));
  }
  if (info.listsAnimations) document["animations"] = std::move(animations);
  meta["frameRate"] = info.framesPerSecond;
  meta["loop"] = info.loops;
  if (info.listsAnimations) meta["frameTags"] = std::move(tags);
  document["meta"] = std::move(meta);
  return document.dump(2) + "\n";
}

}  // namespace torvelin
