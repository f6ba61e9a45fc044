// Packed atlases: every effect's frames on the packed sheet are, pixel for
// pixel, its single export's, and the metadata plays each as that export
// does.
#include "export/pack.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "export/exporter.h"
#include "io/read_file.h"
#include "render/palette.h"
#include "settings/preset.h"
#include "tests/support/small_settings.h"
#include "tests/support/temp_folder.h"

namespace torvelin {
namespace {

using Json = nlohmann::ordered_json;

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;
};

Picture ReadPng(const std::filesystem::path& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return picture;
  }
  image.format = PNG_FORMAT_RGBA;
  picture.width = static_cast<int32_t>(image.width);
  picture.height = static_cast<int32_t>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << image.message;
  }
  return picture;
}

Json ReadJson(const std::filesystem::path& path) {
  return Json::parse(ReadSmallFile(path, 1 << 24));
}

// The pixels of `rect` on the picture, row after row.
std::vector<uint8_t> Cut(const Picture& picture, const Json& rect) {
  std::vector<uint8_t> pixels;
  const int32_t x = rect["x"], y = rect["y"], w = rect["w"], h = rect["h"];
  EXPECT_LE(x + w, picture.width);
  EXPECT_LE(y + h, picture.height);
  for (int32_t row = y; row < y + h; ++row) {
    const auto* start = picture.rgba.data() + (static_cast<size_t>(row) * picture.width + x) * 4;
    pixels.insert(pixels.end(), start, start + static_cast<size_t>(w) * 4);
  }
  return pixels;
}

// Packs the effects and exports each alone with the same options, then
// holds every animation of the pack to its single export: the same frames,
// pixel for pixel, the same crop, rate and looping.
void ExpectEachAsItsSingleExport(const std::vector<PackedEffect>& effects,
                                 const ExportOptions& options) {
  testing::TempFolder folder;
  const std::vector<ExportedFile> files = ExportPacked(effects, options, folder / "pack.png");
  ASSERT_EQ(files.size(), 1u + options.json + options.godot);
  const Picture sheet = ReadPng(folder / "pack.png");
  const Json pack = ReadJson(folder / "pack.json");
  ASSERT_EQ(pack["animations"].size(), effects.size());
  ASSERT_EQ(pack["meta"]["frameTags"].size(), effects.size());
  std::vector<PixelRect> placed;
  for (size_t e = 0; e < effects.size(); ++e) {
    const PackedEffect& effect = effects[e];
    ExportOptions own = options;
    own.trim = effect.trim;
    own.trimMargin = effect.trimMargin;
    own.godot = false;
    const std::filesystem::path single = folder / (effect.name + ".png");
    ExportCycle(effect.cycle, own, single);
    const Picture alone = ReadPng(single);
    const Json singleJson = ReadJson(std::filesystem::path(single).replace_extension(".json"));
    const Json& names = pack["animations"][effect.name];
    ASSERT_EQ(names.size(), effect.cycle.Count()) << effect.name;
    const Json& tag = pack["meta"]["frameTags"][e];
    EXPECT_EQ(tag["name"], effect.name);
    EXPECT_EQ(tag.contains("repeat"), effect.cycle.mode == LoopMode::OneShot) << effect.name;
    EXPECT_EQ(tag.contains("repeat"), singleJson["meta"]["frameTags"][0].contains("repeat"));
    for (size_t k = 0; k < names.size(); ++k) {
      const Json& packed = pack["frames"][tag["from"].get<size_t>() + k];
      ASSERT_EQ(packed["filename"], names[k]);
      const Json& own_frame = singleJson["frames"][k];
      EXPECT_EQ(Cut(sheet, packed["frame"]), Cut(alone, own_frame["frame"]))
          << effect.name << " frame " << k;
      for (const char* key : {"trimmed", "spriteSourceSize", "sourceSize", "duration"}) {
        EXPECT_EQ(packed[key], own_frame[key]) << effect.name << " frame " << k << " " << key;
      }
      placed.push_back(
          {packed["frame"]["x"], packed["frame"]["y"], packed["frame"]["w"], packed["frame"]["h"]});
    }
  }
  // No two frames overlap.
  for (size_t a = 0; a < placed.size(); ++a) {
    for (size_t b = a + 1; b < placed.size(); ++b) {
      const PixelRect& p = placed[a];
      const PixelRect& q = placed[b];
      const bool apart =
          p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y;
      EXPECT_TRUE(apart) << "frames " << a << " and " << b;
    }
  }
}

PackedEffect Small(const std::string& name, testing::SmallEffect small, int32_t fps,
                   PaletteKind palette, LoopChoice loop = {}) {
  EffectSettings settings = testing::SmallSettings(small);
  settings.framesPerSecond = fps;
  return {name, RenderCycleFrames(settings, MakePalette(palette), 2, loop)};
}

std::vector<PackedEffect> MixedEffects() {
  std::vector<PackedEffect> effects;
  effects.push_back(Small("wide", {.width = 30, .height = 12, .frames = 5, .clear = true}, 12,
                          PaletteKind::Fire));
  effects.push_back(
      Small("blast",
            {.width = 16, .height = 16, .frames = 4, .seed = 7, .clear = true, .smallRing = true},
            30, PaletteKind::Electra, {LoopMode::OneShot, 0}));
  effects.push_back(
      Small("tall", {.width = 10, .height = 26, .frames = 6, .seed = 99}, 20, PaletteKind::Portal));
  effects[2].trim = true;
  effects[2].trimMargin = 1;
  return effects;
}

TEST(Pack, EveryAnimationIsItsSingleExportPixelForPixel) {
  struct Case {
    const char* what;
    bool transparent;
    int32_t scale;
    int32_t spacing;
    int32_t border;
    bool trimAll;
  };
  for (const Case& c : {Case{"plain", false, 1, 0, 0, false},
                        Case{"transparent, scaled, spaced", true, 2, 3, 2, false},
                        Case{"all trimmed", true, 1, 1, 0, true}}) {
    SCOPED_TRACE(c.what);
    std::vector<PackedEffect> effects = MixedEffects();
    if (c.trimAll) {
      for (PackedEffect& effect : effects) effect.trim = true;
    }
    ExportOptions options;
    options.json = true;
    options.transparent = c.transparent;
    options.scale = c.scale;
    options.spacing = c.spacing;
    options.border = c.border;
    ExpectEachAsItsSingleExport(effects, options);
  }
}

TEST(Pack, FourShippedPresetsOneOfThemTrimmed) {
  std::vector<PackedEffect> effects;
  for (const char* name : {"campfire", "explosion", "torch", "candle"}) {
    const Preset preset =
        LoadPreset(std::filesystem::path(TORVELIN_PRESETS_DIR) / (std::string(name) + ".json"));
    effects.push_back(
        {name, RenderCycleFrames(preset.settings, MakePalette(preset.palette), 2, preset.loop)});
  }
  effects[2].trim = true;
  ASSERT_EQ(effects[1].cycle.mode, LoopMode::OneShot);
  ExportOptions options;
  options.json = true;
  options.transparent = true;
  ExpectEachAsItsSingleExport(effects, options);
}

TEST(Pack, GodotPlaysEachAtItsRateAndLoopingAsItDoes) {
  for (const GodotVersion version : {GodotVersion::Godot3, GodotVersion::Godot4}) {
    ExportOptions options;
    options.godot = true;
    options.godotVersion = version;
    testing::TempFolder folder;
    ExportPacked(MixedEffects(), options, folder / "pack.png");
    const std::string tres = ReadSmallFile(folder / "pack.tres", 1 << 20);
    // Godot 4 writes names as StringNames.
    const std::string quote = version == GodotVersion::Godot4 ? "&\"" : "\"";
    for (const auto& [name, speed] :
         {std::pair{"wide", "12.0"}, {"blast", "30.0"}, {"tall", "20.0"}}) {
      const std::string expected = "\"name\": " + quote + name + "\",\n\"speed\": " + speed;
      EXPECT_NE(tres.find(expected), std::string::npos) << expected << "\n" << tres;
    }
    // The one-shot alone stops: its loop comes just before its name.
    const size_t blast = tres.find("\"name\": " + quote + "blast");
    ASSERT_NE(blast, std::string::npos);
    EXPECT_EQ(tres.substr(tres.rfind("\"loop\": ", blast), 13), "\"loop\": false");
    EXPECT_EQ(tres.substr(tres.find("\"loop\": "), 12), "\"loop\": true");
    EXPECT_NE(tres.find("margin = "), std::string::npos);  // the trimmed one
  }
}

TEST(Pack, RefusesWhatCannotBePackedAndWritesNothing) {
  struct Case {
    const char* what;
    size_t effects;
    ExportFormat format;
    bool indexed;
    int32_t maxSize;
    const char* says;
  };
  for (const Case& c :
       {Case{"one effect", 1, ExportFormat::Png, false, 4096, "at least 2"},
        Case{"a GIF", 3, ExportFormat::Gif, false, 4096, "format gif"},
        Case{"frame files", 3, ExportFormat::PngFrames, false, 4096, "format png-frames"},
        Case{"indexed", 3, ExportFormat::Png, true, 4096, "indexed"},
        Case{"too small a sheet", 3, ExportFormat::Png, false, 16, "--max-size"}}) {
    SCOPED_TRACE(c.what);
    std::vector<PackedEffect> effects = MixedEffects();
    effects.resize(c.effects);
    ExportOptions options;
    options.format = c.format;
    options.json = c.format != ExportFormat::Gif;
    options.indexed = c.indexed;
    options.maxSize = c.maxSize;
    testing::TempFolder folder;
    try {
      ExportPacked(effects, options, folder / "pack.png");
      ADD_FAILURE() << "not refused";
    } catch (const ExportOptionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
  }
}

}  // namespace
}  // namespace torvelin
