/*
 * Builds asset paths by putting a bare name into a fixed folder and extension pattern. The name
 * goes in as given and nothing here checks that the asset exists; scene paths take their extension
 * from kSceneExtension.
 */
#include "game/procedure/AssetUtility.h"

#include "engine/core/Format.h"

namespace game {

std::string AssetUtility::GetDataTableAsset(std::string_view assetName, bool fromBytes) {
  return engine::Format("Assets/DataTable/{0}.{1}", assetName, fromBytes ? "bytes" : "txt");
}

std::string AssetUtility::GetResSettingAsset(std::string_view assetName) {
  return engine::Format("Assets/Res/Settings/{0}.asset", assetName);
}

std::string AssetUtility::GetLuaAsset(std::string_view luaName) {
  return engine::Format("Assets/Res/LuaFiles/{0}.lua", luaName);
}

std::string AssetUtility::GetSceneAsset(std::string_view assetName) {
  return engine::Format("Assets/Scenes/{0}{1}", assetName, kSceneExtension);
}

}  // namespace game
