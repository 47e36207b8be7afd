#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Asset;
class ResourceManager;
}  // namespace engine

namespace game {

// Extension operations on the resource manager, for scripts and forms that read content files
// of their own (a JSON list, a text) without holding the asset.
class ResourceExtension {
 public:
  using TextLoaded =
      std::function<void(const std::string& assetName, const std::string& text, float duration)>;
  using LoadFailed = std::function<void(const std::string& assetName, const std::string& error)>;

  // Loads the asset on the next frames and calls `loaded` with its text (a JSON file as its
  // JSON text, any other text or bytes file as its bytes), then gives the asset back. A missing
  // file, or one that is not text (a mesh, a sound), calls `failed` with the reason and logs it.
  // Returns the load id (0: refused).
  static uint64_t LoadText(engine::ResourceManager& resource, std::string_view assetPath,
                           TextLoaded loaded, LoadFailed failed = {});
  // The asset's text, or false when it has none.
  static bool TextOf(const engine::Asset& asset, std::string& text);
};

}  // namespace game
