/*
 * Turns a loaded asset into a text and hands only that text to the caller. LoadText registers a
 * success and a failure callback with the resource manager; the success callback runs TextOf,
 * gives the asset back and then reports. An asset without text ends in the same failure handler as
 * a load that failed.
 */
#include "game/device/ResourceExtension.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/framework/Asset.h"
#include "engine/framework/BytesAsset.h"
#include "engine/framework/JsonAsset.h"
#include "engine/framework/ResourceManager.h"

namespace game {

bool ResourceExtension::TextOf(const engine::Asset& asset, std::string& text) {
  if (const auto* json = asset.AsJson()) {
    text = json->Json().dump();
    return true;
  }
  if (asset.Kind() == engine::AssetKind::Bytes) {
    text = static_cast<const engine::BytesAsset&>(asset).Bytes();
    return true;
  }
  return false;
}

uint64_t ResourceExtension::LoadText(engine::ResourceManager& resource, std::string_view assetPath,
                                     TextLoaded loaded, LoadFailed failed) {
  engine::LoadAssetCallbacks callbacks;
  auto fail = [failed](const std::string& name, const std::string& error) {
    engine::Log::Error("LoadAsset Err {}, ex=>{}", name, error);
    if (failed) failed(name, error);
  };
  // `resource` is held by reference, so it must outlive the load.
  callbacks.success = [&resource, loaded = std::move(loaded), fail](const std::string& name,
                                                                    const engine::Asset* asset,
                                                                    float duration, void*) {
    std::string text;
    const bool isText = asset != nullptr && TextOf(*asset, text);
    // The text and the kind are taken before UnloadAsset, since the asset must not be read once it
    // is given back. The asset is returned before either caller callback runs, on the non-text
    // path too.
    const std::string kind = asset ? std::string(engine::AssetKindName(asset->Kind())) : "";
    if (asset != nullptr) resource.UnloadAsset(asset);
    if (!isText) {
      fail(name, "not a text asset (" + kind + ")");
      return;
    }
    if (loaded) loaded(name, text, duration);
  };
  callbacks.failure = [fail](const std::string& name, const std::string& error, void*) {
    fail(name, error);
  };
  return resource.LoadAsset(assetPath, std::move(callbacks));
}

}  // namespace game
