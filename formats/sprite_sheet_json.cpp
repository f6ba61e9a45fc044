#include "formats/sprite_sheet_json.h"

#include <nlohmann/json.hpp>

#include "settings/effect_settings.h"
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

}  // namespace

int32_t FrameDurationMs(int32_t framesPerSecond) {
  return FrameTime(1000, framesPerSecond);
}

std::string EncodeSpriteSheetJson(const SpriteSheetInfo& info) {
  const int32_t duration = FrameDurationMs(info.framesPerSecond);
  Json frames = Json::array();
  for (const SpriteFrame& frame : info.frames) {
    frames.push_back({{"filename", frame.filename},
                      {"frame", Rect(frame.rect)},
                      {"rotated", false},
                      {"trimmed", false},
                      {"spriteSourceSize", Rect({0, 0, frame.rect.w, frame.rect.h})},
                      {"sourceSize", Size(frame.rect.w, frame.rect.h)},
                      {"duration", duration}});
  }
  const int32_t last = static_cast<int32_t>(info.frames.size()) - 1;
  Json meta = {
      {"app", "Torvelin"},
      {"version", kVersion},
      {"image", info.image},
      {"format", info.alpha ? "RGBA8888" : "RGB888"},
      {"size", Size(info.width, info.height)},
      {"scale", std::to_string(info.scale)},
      {"frameTags",
       Json::array({{{"name", "loop"}, {"from", 0}, {"to", last}, {"direction", "forward"}}})},
  };
  const Json document = {{"frames", std::move(frames)}, {"meta", std::move(meta)}};
  return document.dump(2) + "\n";
}

}  // namespace torvelin
