#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Material;
class MaterialAsset;
class Mesh;
class MeshAsset;

// Meshes and materials made from content assets, by asset path ("Assets/artres/Box.obj"),
// owned here and shared by every renderer that names them. Assets the game loaded itself
// (through the ResourceManager) can be handed in with Add*; Get* otherwise reads the file at
// once (the path resolves like the ResourceManager's: under the content root, "<path>.json"
// tried for a path without extension). A path that failed is remembered and not read again.
//
// Pointers stay valid for the cache's lifetime. The latest cache created is Instance(), the one
// MeshRenderers resolve their scene-file paths through when they wake.
class RenderAssetCache {
 public:
  RenderAssetCache();
  ~RenderAssetCache();
  RenderAssetCache(const RenderAssetCache&) = delete;
  RenderAssetCache& operator=(const RenderAssetCache&) = delete;

  static RenderAssetCache* Instance() { return s_instance; }

  // The path's entry, made from `asset` unless the path already has one.
  Mesh* AddMesh(const std::string& assetPath, const MeshAsset& asset);
  Material* AddMaterial(const std::string& assetPath, const MaterialAsset& asset);

  // Null on failure, with the reason (naming the path and the file) in `error`.
  Mesh* GetMesh(std::string_view assetPath, std::string* error = nullptr);
  Material* GetMaterial(std::string_view assetPath, std::string* error = nullptr);

  size_t meshCount() const { return m_meshes.size(); }
  size_t materialCount() const { return m_materials.size(); }

 private:
  using Failures = std::map<std::string, std::string, std::less<>>;
  template <typename T, typename AssetT>
  T* Get(std::map<std::string, std::unique_ptr<T>, std::less<>>& entries, Failures& failures,
         std::string_view assetPath, const char* kind, std::string* error);

  std::map<std::string, std::unique_ptr<Mesh>, std::less<>> m_meshes;
  std::map<std::string, std::unique_ptr<Material>, std::less<>> m_materials;
  // Per kind: one file may be a fine mesh and a failed material.
  Failures m_meshFailures;
  Failures m_materialFailures;

  static inline RenderAssetCache* s_instance = nullptr;
};

}  // namespace engine
