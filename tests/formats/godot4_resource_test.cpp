// The Godot 4 SpriteFrames resource read back by a parser of Godot 4's text
// resource format (format 3, tests/support/godot4_text_resource.h). No
// Godot 4 runs here (Debian packages Godot 3 only), so this is what holds
// the resource to the format; the Godot 3 resource is played by Godot 3 in
// tests/engines.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/godot_sprite_frames.h"
#include "tests/support/godot4_text_resource.h"

namespace torvelin {
namespace {

using testing::godot4::Entry;
using testing::godot4::KeysOf;
using testing::godot4::Parser;
using testing::godot4::Property;
using testing::godot4::Section;
using testing::godot4::Value;

// The one argument of ExtResource("id") or SubResource("id"): a string.
std::string ReferenceId(const Value& value, const std::string& constructor) {
  EXPECT_EQ(value.kind, Value::Kind::Call);
  EXPECT_EQ(value.text, constructor);
  if (value.items.size() != 1 || value.items[0].kind != Value::Kind::String) {
    ADD_FAILURE() << constructor << " takes one string id in format 3";
    return {};
  }
  return value.items[0].text;
}

PixelRect RectOf(const Value& value) {
  EXPECT_EQ(value.text, "Rect2");
  EXPECT_EQ(value.items.size(), 4u);
  std::vector<int32_t> numbers;
  for (const Value& item : value.items) {
    EXPECT_EQ(item.kind, Value::Kind::Number);
    numbers.push_back(std::stoi(item.text));
  }
  numbers.resize(4);
  return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

SpriteSheetInfo Info(std::vector<SpritePicture> pictures, bool trimmed,
                     std::vector<SpriteAnimation> animations = {}) {
  SpriteSheetInfo info;
  info.pictures = std::move(pictures);
  info.framesPerSecond = 24;
  info.loops = animations.empty();
  info.animation = "fi\"re\\";
  info.animations = std::move(animations);
  info.godotVersion = GodotVersion::Godot4;
  if (trimmed) info.trim = SpriteTrim{{3, 5, 10, 12}, 64, 64};
  return info;
}

TEST(Godot4Resource, IsSpriteFramesInTheTextFormat) {
  const std::vector<SpriteSheetInfo> cases = {
      Info({{"fire.png",
             30,
             12,
             {{"0", {0, 0, 10, 12}}, {"1", {10, 0, 10, 12}}, {"2", {20, 0, 10, 12}}}}},
           true),
      Info({{"f_0.png", 64, 64, {{"0", {0, 0, 64, 64}}}},
            {"f_1.png", 64, 64, {{"1", {0, 0, 64, 64}}}}},
           false),
      Info({{"v.png",
             40,
             12,
             {{"0", {0, 0, 10, 12}},
              {"1", {10, 0, 10, 12}},
              {"2", {20, 0, 10, 12}},
              {"3", {30, 0, 10, 12}}}}},
           true, {{"v_0", 0, 1}, {"v_1", 1, 3}}),
  };
  for (const SpriteSheetInfo& info : cases) {
    const std::string text = EncodeGodotSpriteFrames(info);
    SCOPED_TRACE(text);
    const std::vector<Section> sections = Parser(text).Sections();
    ASSERT_GE(sections.size(), 3u);
    const Section& head = sections.front();
    ASSERT_EQ(head.tag, "gd_resource");
    EXPECT_EQ(head.attributes.at("type").text, "SpriteFrames");
    EXPECT_EQ(head.attributes.at("format").text, "3");
    EXPECT_EQ(std::stoul(head.attributes.at("load_steps").text), sections.size() - 1);

    std::map<std::string, std::string> pictures;  // id -> path
    std::map<std::string, std::string> atlasOf;   // sub-resource id -> picture path
    std::map<std::string, PixelRect> regionOf;
    std::vector<std::string> subOrder;
    for (size_t s = 1; s + 1 < sections.size(); ++s) {
      const Section& section = sections[s];
      const std::string id = section.attributes.at("id").text;
      EXPECT_EQ(section.attributes.at("id").kind, Value::Kind::String);
      if (section.tag == "ext_resource") {
        EXPECT_EQ(section.attributes.at("type").text, "Texture2D");
        EXPECT_TRUE(pictures.emplace(id, section.attributes.at("path").text).second) << id;
        continue;
      }
      ASSERT_EQ(section.tag, "sub_resource");
      EXPECT_EQ(section.attributes.at("type").text, "AtlasTexture");
      const std::string atlas = ReferenceId(Property(section, "atlas"), "ExtResource");
      ASSERT_TRUE(pictures.count(atlas)) << atlas;
      atlasOf[id] = pictures[atlas];
      regionOf[id] = RectOf(Property(section, "region"));
      EXPECT_EQ(Property(section, "filter_clip").text, "true");
      if (info.trim) {
        const PixelRect margin = RectOf(Property(section, "margin"));
        EXPECT_EQ(margin.x, 3);
        EXPECT_EQ(margin.y, 5);
        EXPECT_EQ(margin.w, 64 - 10);
        EXPECT_EQ(margin.h, 64 - 12);
      }
      subOrder.push_back(id);
    }
    EXPECT_EQ(std::set<std::string>(subOrder.begin(), subOrder.end()).size(), subOrder.size());

    const Section& resource = sections.back();
    ASSERT_EQ(resource.tag, "resource");
    const Value& animations = Property(resource, "animations");
    ASSERT_EQ(animations.kind, Value::Kind::Array);
    const std::vector<SpriteAnimation> expected = AnimationsOf(info);
    ASSERT_EQ(animations.items.size(), expected.size());
    std::vector<SpriteFrame> listed;
    for (const SpritePicture& picture : info.pictures) {
      for (const SpriteFrame& frame : picture.frames) listed.push_back(frame);
    }
    for (size_t a = 0; a < expected.size(); ++a) {
      const Value& animation = animations.items[a];
      ASSERT_EQ(animation.kind, Value::Kind::Dictionary);
      EXPECT_EQ(KeysOf(animation), "frames,loop,name,speed,");
      EXPECT_EQ(Entry(animation, "name").kind, Value::Kind::StringName);
      EXPECT_EQ(Entry(animation, "name").text, expected[a].name);
      EXPECT_EQ(Entry(animation, "loop").text, info.loops ? "true" : "false");
      EXPECT_TRUE(Entry(animation, "speed").isFloat);
      EXPECT_EQ(std::stod(Entry(animation, "speed").text), 24.0);
      const Value& frames = Entry(animation, "frames");
      ASSERT_EQ(frames.items.size(), expected[a].count);
      for (size_t k = 0; k < frames.items.size(); ++k) {
        const Value& frame = frames.items[k];
        EXPECT_EQ(KeysOf(frame), "duration,texture,");
        EXPECT_TRUE(Entry(frame, "duration").isFloat);
        EXPECT_EQ(std::stod(Entry(frame, "duration").text), 1.0);
        const std::string id = ReferenceId(Entry(frame, "texture"), "SubResource");
        ASSERT_TRUE(regionOf.count(id)) << id;
        const SpriteFrame& want = listed[expected[a].first + k];
        EXPECT_EQ(regionOf[id], want.rect);
        bool onItsPicture = false;
        for (const SpritePicture& picture : info.pictures) {
          for (const SpriteFrame& f : picture.frames) {
            if (f.name == want.name) onItsPicture = atlasOf[id] == picture.image;
          }
        }
        EXPECT_TRUE(onItsPicture) << want.name;
      }
    }
  }
}

TEST(Godot4Resource, TheParserRefusesWhatTheFormatDoesNot) {
  for (const char* bad : {"[gd_resource type=\"SpriteFrames\" format=3", "key = 1\n",
                          "[resource]\nanimations = [{\"a\": 1}\n", "[resource]\nx = \"open\n",
                          "[resource]\nx = Rect2 (1, 2, 3, 4)\n"}) {
    EXPECT_THROW(Parser(bad).Sections(), std::runtime_error) << bad;
  }
}

}  // namespace
}  // namespace torvelin
