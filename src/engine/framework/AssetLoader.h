#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/framework/Asset.h"

namespace engine {

// Reads one content file into an asset of the kind its name calls for:
//   "*.obj"       mesh (tinyobjloader; triangulated, flattened, see MeshAsset)
//   "*.mat.json"  material (see MaterialAsset)
//   "*.json"      parsed JSON
//   "*.wav/.ogg"  sound (a checked file reference)
//   anything else bytes (the whole file)
// Extensions are matched without regard to case. Never throws: every fault becomes an error
// text naming the file and what is wrong with it.
class AssetLoader {
 public:
  struct Result {
    std::unique_ptr<Asset> asset;  // null on failure
    std::string error;
  };

  static AssetKind KindOf(const std::filesystem::path& file);
  static Result Load(const std::filesystem::path& file, const std::string& name);

 private:
  static Result LoadKind(AssetKind kind, const std::filesystem::path& file,
                         const std::string& name);
  static Result LoadMesh(const std::filesystem::path& file, const std::string& name);
  static Result LoadMaterial(const std::filesystem::path& file, const std::string& name);
  static Result LoadJson(const std::filesystem::path& file, const std::string& name);
  static Result LoadSound(const std::filesystem::path& file, const std::string& name);
  static Result LoadBytes(const std::filesystem::path& file, const std::string& name);
  static bool ReadWhole(const std::filesystem::path& file, std::string* bytes, std::string* error);
};

}  // namespace engine
