#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Paths.h"
#include "game/procedure/AssetUtility.h"

using game::AssetUtility;

namespace {

TEST(AssetUtilityTest, FormsEachPathFromItsFormat) {
  const struct {
    std::string actual;
    const char* expected;
  } cases[] = {
      {AssetUtility::GetDataTableAsset("all", true), "Assets/DataTable/all.bytes"},
      {AssetUtility::GetDataTableAsset("all", false), "Assets/DataTable/all.txt"},
      {AssetUtility::GetResSettingAsset("Quality"), "Assets/Res/Settings/Quality.asset"},
      {AssetUtility::GetLuaAsset("hotfix"), "Assets/Res/LuaFiles/hotfix.lua"},
      {AssetUtility::GetLuaAsset("common"), "Assets/Res/LuaFiles/common.lua"},
      {AssetUtility::GetSceneAsset("Game"), "Assets/Scenes/Game.json"},
      // Names are inserted as they stand, braces included.
      {AssetUtility::GetLuaAsset("ui/{0}"), "Assets/Res/LuaFiles/ui/{0}.lua"},
      {AssetUtility::GetSceneAsset(""), "Assets/Scenes/.json"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// The start-up assets the procedures name exist in the shipped content at those paths (the
// build's content root: some scripts reach it only encoded by the build).
TEST(AssetUtilityTest, StartupAssetsResolveToShippedFiles) {
  engine::Paths::SetContentRoot(std::string(STACKWORKS_BINARY_DIR) + "/content");
  for (const std::string& asset :
       {AssetUtility::GetLuaAsset("hotfix"), AssetUtility::GetLuaAsset("common"),
        AssetUtility::GetSceneAsset("Game")}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(engine::Paths::ResolveAsset(asset))) << asset;
  }
  engine::Paths::Reset();
}

}  // namespace
