#pragma once

#include <string>
#include <string_view>

namespace game {

// The asset path formats of the game; each takes the asset's name as {0}. Paths resolve under
// the content root with the leading "Assets/" dropped.
class AssetUtility {
 public:
  // The engine's scene files are JSON.
  static constexpr const char* kSceneExtension = ".json";

  // "Assets/DataTable/{0}.bytes", or ".txt" when not fromBytes.
  static std::string GetDataTableAsset(std::string_view assetName, bool fromBytes);
  // "Assets/Res/Settings/{0}.asset".
  static std::string GetResSettingAsset(std::string_view assetName);
  // "Assets/Res/LuaFiles/{0}.lua".
  static std::string GetLuaAsset(std::string_view luaName);
  // "Assets/Scenes/{0}.json".
  static std::string GetSceneAsset(std::string_view assetName);
};

}  // namespace game
