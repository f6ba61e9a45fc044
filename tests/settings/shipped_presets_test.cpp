#include "settings/shipped_presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "settings/preset.h"
#include "tests/support/temp_folder.h"

namespace torvelin {
namespace {

using testing::TempFolder;

void Touch(const std::filesystem::path& path) {
  std::ofstream(path) << "{}";
}

TEST(ShippedPresets, ANameHasNoFolderAndNoExtension) {
  const struct {
    std::string text;
    bool name;
  } cases[] = {
      {"campfire", true},
      {"fire-wall", true},
      {"Fire_2", true},
      {"", false},
      {"campfire.json", false},
      {"./campfire", false},
      {"presets/campfire", false},
      {"..", false},
      {"a\\b", false},
      {"C:campfire", false},
      {"camp fire", false},
      {"caf\xc3\xa9", false},
      {"-", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPresetName(c.text), c.name) << c.text;
}

TEST(ShippedPresets, CandidatesAreInstalledThenBesideThenTheSourceTreeForABuild) {
  const std::filesystem::path source(TORVELIN_PRESETS_DIR);
  const std::filesystem::path build(TORVELIN_BUILD_FOLDER);
  const struct {
    std::filesystem::path programFolder;
    std::vector<std::filesystem::path> candidates;
  } cases[] = {
      // Installed elsewhere: never the build machine's source tree.
      {"/opt/torvelin/bin", {"/opt/torvelin/share/torvelin/presets", "/opt/torvelin/bin/presets"}},
      {build.parent_path() / "elsewhere" / "bin",
       {build.parent_path() / "elsewhere/share/torvelin/presets",
        build.parent_path() / "elsewhere/bin/presets"}},
      // Run from this build's folder: the source tree's presets last.
      {build / "cli", {build / "share/torvelin/presets", build / "cli/presets", source}},
      {{}, {source}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShippedPresetCandidates(c.programFolder), c.candidates) << c.programFolder;
  }
}

// Names resolve in the first folder that exists, and only there; a path is
// taken as it is, whether or not the file exists.
TEST(ShippedPresets, ResolvesNamesInTheFirstFolderThatExists) {
  TempFolder root;
  const auto first = root / "first";
  const auto second = root / "second";
  std::filesystem::create_directories(first / "folder.json");
  std::filesystem::create_directories(second);
  Touch(first / "torch.json");
  Touch(first / "campfire.json");
  Touch(first / "notes.txt");
  Touch(first / "two words.json");
  Touch(second / "candle.json");
  const std::vector<std::filesystem::path> candidates = {root / "missing", first, second};

  EXPECT_EQ(PresetNames(first), (std::vector<std::string>{"campfire", "torch"}));
  const struct {
    std::string text;
    std::filesystem::path resolved;  // empty: refused
  } cases[] = {
      {"campfire", first / "campfire.json"},
      {"torch", first / "torch.json"},
      {"campfire.json", "campfire.json"},
      {"./torch", "./torch"},
      {(second / "candle.json").string(), second / "candle.json"},
      {"candle", {}},
      {"folder", {}},
      {"notes", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.resolved.empty()) {
      try {
        ResolvePresetArgument(c.text, candidates);
        ADD_FAILURE() << "not refused";
      } catch (const PresetError& e) {
        EXPECT_EQ(std::string(e.what()), "no shipped preset is named " + c.text +
                                             "; expected one of campfire or torch, or a "
                                             "preset file's path");
      }
    } else {
      EXPECT_EQ(ResolvePresetArgument(c.text, candidates), c.resolved);
    }
  }
}

TEST(ShippedPresets, ANameWithNoFolderFoundIsRefused) {
  TempFolder root;
  EXPECT_THROW(ResolvePresetArgument("campfire", {root / "missing"}), PresetError);
  EXPECT_EQ(ResolvePresetArgument("x/campfire.json", {root / "missing"}),
            std::filesystem::path("x/campfire.json"));
}

// Every preset in the source tree loads by its name.
TEST(ShippedPresets, EverySourcePresetLoadsByName) {
  const std::vector<std::filesystem::path> candidates = ShippedPresetCandidates({});
  const std::vector<std::string> names = PresetNames(TORVELIN_PRESETS_DIR);
  ASSERT_GE(names.size(), 10u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = ResolvePresetArgument(name, candidates);
    EXPECT_EQ(path, std::filesystem::path(TORVELIN_PRESETS_DIR) / (name + ".json"));
    EXPECT_NO_THROW(LoadPreset(path));
  }
}

// The gallery's name column lists every shipped preset, by the name the
// renderer takes.
TEST(ShippedPresets, TheGalleryNamesEveryOne) {
  std::ifstream page(std::filesystem::path(TORVELIN_SOURCE_DIR) / "docs" / "presets.md");
  std::vector<std::string> listed;
  bool inGallery = false;
  for (std::string line; std::getline(page, line);) {
    if (line == "<!-- gallery:start -->") inGallery = true;
    if (line == "<!-- gallery:end -->") inGallery = false;
    if (!inGallery || !line.starts_with("| `")) continue;
    listed.push_back(line.substr(3, line.find('`', 3) - 3));
  }
  // The table is in the files' order, where plasma-portal.json comes first.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, PresetNames(TORVELIN_PRESETS_DIR));
}

}  // namespace
}  // namespace torvelin
