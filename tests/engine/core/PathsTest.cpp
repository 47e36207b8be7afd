/*
 * Checks how asset names become paths under the content root and where the data folder lies. Both
 * roots are process-wide settings, so the fixture resets them after each test.
 */
#include "engine/core/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

using engine::Paths;

class PathsTest : public ::testing::Test {
 protected:
  void TearDown() override { Paths::Reset(); }
};

// A leading "Assets/" is dropped and "." steps are folded away. Absolute names, empty names and
// names that climb out give an empty path.
TEST_F(PathsTest, AssetPathsResolveUnderTheContentRoot) {
  Paths::SetContentRoot("/content");
  struct Case {
    const char* asset;
    const char* expect;
  } cases[] = {
      {"Assets/DataTable/all.bytes", "/content/DataTable/all.bytes"},
      {"Assets/Res/LuaFiles/common.lua", "/content/Res/LuaFiles/common.lua"},
      {"Res/EntityRes/MapEmptyEntity", "/content/Res/EntityRes/MapEmptyEntity"},
      {"Assets/a/./b", "/content/a/b"},
      {"Assets/../secret", ""},
      {"Assets/a/../../secret", ""},
      {"/etc/passwd", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Paths::ResolveAsset(c.asset).string(), c.expect) << c.asset;
}

TEST_F(PathsTest, DataDirFollowsXdgThenHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // Copied at once, because setenv may invalidate the pointer getenv returned.
  std::string saved = oldXdg ? oldXdg : "";
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_DATA_HOME", "/xdg", 1);
  EXPECT_EQ(Paths::DataDir(), std::filesystem::path("/xdg/stackworks"));
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(Paths::DataDir(), std::filesystem::path("/home/someone/.local/share/stackworks"));
  Paths::SetDataDir("/chosen");
  EXPECT_EQ(Paths::DataDir(), std::filesystem::path("/chosen"));
  // If it was unset at the start, the unsetenv above already left it that way.
  if (oldXdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  setenv("HOME", savedHome.c_str(), 1);
}
