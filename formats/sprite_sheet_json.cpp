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
    const SpriteTrim& trim = info.trim ? *info.trim : whole;
    Json entry = {{"frame", Rect(frame.rect)},
                  {"rotated", false},
                  {"trimmed", info.trim.has_value()},
                  {"spriteSourceSize", Rect(trim.placed)},
                  {"sourceSize", Size(trim.sourceWidth, trim.sourceHeight)},
                  {"duration", info.frameDurationMs}};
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

std::string EncodeSpriteSheetJson(const SpriteSheetInfo& info) {
  const char* format = info.alpha ? "RGBA8888" : "RGB888";
  Json loop = Json::array();
  for (const SpritePicture& picture : info.pictures) {
    for (const SpriteFrame& frame : picture.frames) loop.push_back(frame.name);
  }
  const int32_t last = static_cast<int32_t>(loop.size()) - 1;
  Json document;
  Json meta = {{"app", "Torvelin"}, {"version", kVersion}};
  if (info.pictures.size() == 1) {
    const SpritePicture& sheet = info.pictures.front();
    document["frames"] = Frames(sheet, info);
    meta["image"] = sheet.image;
    meta["format"] = format;
    meta["size"] = Size(sheet.width, sheet.height);
    meta["scale"] = kUnscaled;
  } else {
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
  document["animations"] = {{info.animation, std::move(loop)}};
  meta["frameRate"] = info.framesPerSecond;
  meta["loop"] = info.loops;
  // Aseprite's tags repeat forever without `repeat`, else that many times.
  Json tag = {{"name", info.animation}, {"from", 0}, {"to", last}, {"direction", "forward"}};
  if (!info.loops) tag["repeat"] = "1";
  meta["frameTags"] = Json::array({std::move(tag)});
  document["meta"] = std::move(meta);
  return document.dump(2) + "\n";
}

}  // namespace torvelin
