#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Where the game keeps its device data and where it finds its shipped content.
class Paths {
 public:
  // $XDG_DATA_HOME/stackworks, else ~/.local/share/stackworks; SetDataDir overrides.
  static std::filesystem::path DataDir();
  static void SetDataDir(const std::filesystem::path& dir);

  // The content root: SetContentRoot, else $STACKWORKS_CONTENT, else the build's content
  // folder found beside the executable.
  static std::filesystem::path ContentRoot();
  static void SetContentRoot(const std::filesystem::path& dir);

  // Maps an asset path of the game ("Assets/DataTable/all.bytes") onto the content root: the
  // leading "Assets/" is dropped. Paths that climb out of the root ("..") are refused with an
  // empty result.
  static std::filesystem::path ResolveAsset(std::string_view assetPath);

  // The directory of the running executable (empty when it cannot be told).
  static std::filesystem::path ExecutableDir();

  static void Reset();
};

}  // namespace engine
