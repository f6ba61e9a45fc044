#include "formats/godot_sprite_frames.h"

#include <string>
#include <vector>

#include "formats/godot4_sprite_frames.h"
#include "formats/godot_text.h"

namespace torvelin {

namespace {

std::string Rect2(const PixelRect& rect) {
  return "Rect2( " + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
         std::to_string(rect.w) + ", " + std::to_string(rect.h) + " )";
}

}  // namespace

std::string EncodeGodotSpriteFrames(const SpriteSheetInfo& info) {
  if (info.godotVersion == GodotVersion::Godot4) return EncodeGodot4SpriteFrames(info);
  size_t frameCount = 0;
  for (const SpritePicture& picture : info.pictures) frameCount += picture.frames.size();
  std::string text = "[gd_resource type=\"SpriteFrames\" load_steps=" +
                     std::to_string(info.pictures.size() + frameCount + 1) + " format=2]\n\n";
  for (size_t i = 0; i < info.pictures.size(); ++i) {
    text += "[ext_resource path=" + GodotQuoted(info.pictures[i].image) +
            " type=\"Texture\" id=" + std::to_string(i + 1) + "]\n";
  }
  std::vector<std::string> frames;
  for (size_t i = 0; i < info.pictures.size(); ++i) {
    for (const SpriteFrame& frame : info.pictures[i].frames) {
      const std::string id = std::to_string(frames.size() + 1);
      text += "\n[sub_resource type=\"AtlasTexture\" id=" + id + "]\n";
      text += "atlas = ExtResource( " + std::to_string(i + 1) + " )\n";
      text += "region = " + Rect2(frame.rect) + "\n";
      if (const std::optional<PixelRect> margin = GodotMargin(info, frame)) {
        text += "margin = " + Rect2(*margin) + "\n";
      }
      text += "filter_clip = true\n";
      frames.push_back("SubResource( " + id + " )");
    }
  }
  text += "\n[resource]\nanimations = [ ";
  const std::vector<SpriteAnimation> animations = AnimationsOf(info);
  for (size_t a = 0; a < animations.size(); ++a) {
    const SpriteAnimation& animation = animations[a];
    text += a == 0 ? "{" : ", {";
    text += "\n\"frames\": [ ";
    for (size_t k = 0; k < animation.count; ++k) {
      text += (k == 0 ? "" : ", ") + frames[animation.first + k];
    }
    text += " ],\n\"loop\": ";
    text += LoopsOf(info, animation) ? "true" : "false";
    text += ",\n\"name\": " + GodotQuoted(animation.name) +
            ",\n\"speed\": " + std::to_string(FramesPerSecondOf(info, animation)) + ".0\n}";
  }
  text += " ]\n";
  return text;
}

}  // namespace torvelin
