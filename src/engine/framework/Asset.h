#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class MeshAsset;
class MaterialAsset;
class JsonAsset;
class SoundAsset;
class BytesAsset;

// What a loaded file became; ResourceManager picks it from the file name (see there).
enum class AssetKind { Mesh, Material, Json, Sound, Bytes };

std::string_view AssetKindName(AssetKind kind);

// A loaded asset, owned and shared by the ResourceManager. Holders get a const pointer that
// stays valid until they hand it back with ResourceManager::UnloadAsset.
class Asset {
 public:
  virtual ~Asset() = default;
  Asset(const Asset&) = delete;
  Asset& operator=(const Asset&) = delete;

  AssetKind Kind() const { return m_kind; }
  // The asset path it was first requested under ("Assets/artres/Box.obj").
  const std::string& Name() const { return m_name; }
  // The file it was read from.
  const std::filesystem::path& Path() const { return m_path; }

  // Typed views: the asset as that kind, or null when it is another kind.
  const MeshAsset* AsMesh() const;
  const MaterialAsset* AsMaterial() const;
  const JsonAsset* AsJson() const;
  const SoundAsset* AsSound() const;
  const BytesAsset* AsBytes() const;

 protected:
  Asset(AssetKind kind, std::string name, std::filesystem::path path)
      : m_kind(kind), m_name(std::move(name)), m_path(std::move(path)) {}

 private:
  AssetKind m_kind;
  std::string m_name;
  std::filesystem::path m_path;
};

}  // namespace engine
