// Variants: each is the single export of its seed, in order, and the
// metadata names one animation over each.
#include "export/variants.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "export/exporter.h"
#include "io/read_file.h"
#include "tests/support/small_settings.h"
#include "tests/support/temp_folder.h"

namespace torvelin {
namespace {

EffectSettings Small() {
  return testing::SmallSettings(
      {.width = 20, .height = 18, .frames = 5, .seed = 4242, .clear = true, .sparks = 40});
}

TEST(Variants, SeedsCountOnFromTheSettingsAndWrap) {
  EXPECT_EQ(VariantSeed(4242, 0), 4242);
  EXPECT_EQ(VariantSeed(4242, 3), 4245);
  EXPECT_EQ(VariantSeed(std::numeric_limits<int32_t>::max(), 1),
            std::numeric_limits<int32_t>::min());
  EXPECT_EQ(VariantSeed(-1, 2), 1);
}

TEST(Variants, EachIsTheSingleExportOfItsSeedLoopedOrEndedAlike) {
  const Palette palette = MakePalette(PaletteKind::Fire);
  for (const LoopChoice loop :
       {LoopChoice{}, LoopChoice{LoopMode::Crossfade, 2}, LoopChoice{LoopMode::OneShot, 8}}) {
    const CycleFrames all = RecordVariants(Small(), palette, loop, 2, 3);
    ASSERT_EQ(all.variantLengths.size(), 3u);
    size_t first = 0;
    for (int32_t k = 0; k < 3; ++k) {
      EffectSettings settings = Small();
      settings.seed = VariantSeed(settings.seed, k);
      const CycleFrames single = CycleRenderer(settings, palette, loop).Record(2);
      ASSERT_EQ(all.variantLengths[k], single.Count()) << k;
      const std::vector<HeatField> frames(all.fields.begin() + first,
                                          all.fields.begin() + first + single.Count());
      EXPECT_EQ(frames, single.fields) << "variant " << k;
      EXPECT_EQ(all.mode, single.mode);
      first += single.Count();
    }
    EXPECT_EQ(first, all.Count());
    // Different seeds, different fire.
    EXPECT_NE(std::vector<HeatField>(all.fields.begin(), all.fields.begin() + 2),
              std::vector<HeatField>(all.fields.begin() + all.variantLengths[0],
                                     all.fields.begin() + all.variantLengths[0] + 2));
  }
}

TEST(Variants, TheMetadataHasOneAnimationAndTagEach) {
  const CycleFrames all =
      RecordVariants(Small(), MakePalette(PaletteKind::Fire), {LoopMode::OneShot, 8}, 2, 2);
  ExportOptions options;
  options.json = true;
  options.godot = true;
  testing::TempFolder folder;
  ExportCycle(all, options, folder / "fire.png");
  const nlohmann::ordered_json json =
      nlohmann::ordered_json::parse(ReadSmallFile(folder / "fire.json", 1 << 20));
  const size_t a = all.variantLengths[0];
  const size_t b = all.variantLengths[1];
  ASSERT_EQ(json["animations"].size(), 2u);
  EXPECT_EQ(json["animations"]["fire_0"].size(), a);
  EXPECT_EQ(json["animations"]["fire_0"][0], "0");
  EXPECT_EQ(json["animations"]["fire_1"][0], std::to_string(a));
  EXPECT_EQ(json["animations"]["fire_1"].size(), b);
  const nlohmann::ordered_json tags = json["meta"]["frameTags"];
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[1]["name"], "fire_1");
  EXPECT_EQ(tags[1]["from"], a);
  EXPECT_EQ(tags[1]["to"], a + b - 1);
  EXPECT_EQ(tags[1]["repeat"], "1");
  const std::string text = ReadSmallFile(folder / "fire.tres", 1 << 20);
  EXPECT_NE(text.find("\"name\": \"fire_0\""), std::string::npos);
  EXPECT_NE(text.find("}, {\n\"frames\": [ SubResource( " + std::to_string(a + 1) + " )"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace torvelin
