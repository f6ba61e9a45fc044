#include "formats/sprite_sheet_json.h"

#include <nlohmann/json.hpp>

#include "version.h"

namespace torvelin {

namespace {

using Json = nlohmann::ordered_json;

Json Rect(const PixelRect& rect) {
  return {{"x", rect.x}, {"y", rect.y}, {"w", rect.w}, {"h", rect.h}};
}

Json Size(int32_t w, int32_t h) {
  return {{"w", w}, {"h", h}};
}

// The frames of one picture in the chosen layout.
Json Frames(const SpritePicture& picture, JsonLayout layout, int32_t duration) {
  Json frames = layout == JsonLayout::Array ? Json::array() : Json::object();
  for (const SpriteFrame& frame : picture.frames) {
    Json entry = {{"frame", Rect(frame.rect)},
                  {"rotated", false},
                  {"trimmed", false},
                  {"spriteSourceSize", Rect({0, 0, frame.rect.w, frame.rect.h})},
                  {"sourceSize", Size(frame.rect.w, frame.rect.h)},
                  {"duration", duration}};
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
  const int32_t duration = info.frameDurationMs;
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
    document["frames"] = Frames(sheet, info.layout, duration);
    meta["image"] = sheet.image;
    meta["format"] = format;
    meta["size"] = Size(sheet.width, sheet.height);
    meta["scale"] = "1";
  } else {
    Json textures = Json::array();
    for (const SpritePicture& picture : info.pictures) {
      textures.push_back({{"image", picture.image},
                          {"format", format},
                          {"size", Size(picture.width, picture.height)},
                          {"scale", 1},
                          {"frames", Frames(picture, info.layout, duration)}});
    }
    document["textures"] = std::move(textures);
  }
  document["animations"] = {{"loop", std::move(loop)}};
  meta["frameRate"] = info.framesPerSecond;
  meta["frameTags"] =
      Json::array({{{"name", "loop"}, {"from", 0}, {"to", last}, {"direction", "forward"}}});
  document["meta"] = std::move(meta);
  return document.dump(2) + "\n";
}

}  // namespace torvelin
