/*
 * Loads meshes and materials by asset path and keeps one object per path and kind. Get, shared by
 * both kinds, looks first in the finished entries, then in the remembered failures, and only then
 * reads the file. AddMesh and AddMaterial fill the same maps from assets already in memory.
 * Objects are held by unique_ptr, so map growth does not move them.
 */
#include "engine/render/RenderAssetCache.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Paths.h"
#include "engine/framework/AssetLoader.h"
#include "engine/framework/MaterialAsset.h"
#include "engine/framework/MeshAsset.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
namespace {

// Lets the generic Get pick the accessor for its asset type; a null result is treated there as an
// asset of the wrong kind.
template <typename AssetT>
const AssetT* As(const Asset& asset);
template <>
const MeshAsset* As<MeshAsset>(const Asset& asset) {
  return asset.AsMesh();
}
template <>
const MaterialAsset* As<MaterialAsset>(const Asset& asset) {
  return asset.AsMaterial();
}

std::filesystem::path FileOf(std::string_view assetPath) {
  std::filesystem::path file = Paths::ResolveAsset(assetPath);
  if (file.empty()) return file;
  std::error_code ec;
  // A missing "Box" becomes "Box.json", while a missing "Box.obj" is left alone. The error_code
  // overload reports trouble by return value instead of throwing.
  if (!std::filesystem::exists(file, ec) && !file.has_extension()) file += ".json";
  return file;
}

}  // namespace

RenderAssetCache::RenderAssetCache() {
  s_instance = this;
}

RenderAssetCache::~RenderAssetCache() {
  if (s_instance == this) s_instance = nullptr;
}

Mesh* RenderAssetCache::AddMesh(const std::string& assetPath, const MeshAsset& asset) {
  auto& entry = m_meshes[assetPath];
  // An existing object is kept and the asset ignored, because renderers may already hold its
  // pointer.
  if (!entry) entry = std::make_unique<Mesh>(asset);
  // A path that failed earlier now has an object, so its stored reason is dropped.
  m_meshFailures.erase(assetPath);
  return entry.get();
}

Material* RenderAssetCache::AddMaterial(const std::string& assetPath, const MaterialAsset& asset) {
  auto& entry = m_materials[assetPath];
  if (!entry) entry = std::make_unique<Material>(asset);
  m_materialFailures.erase(assetPath);
  return entry.get();
}

template <typename T, typename AssetT>
T* RenderAssetCache::Get(std::map<std::string, std::unique_ptr<T>, std::less<>>& entries,
                         Failures& failures, std::string_view assetPath, const char* kind,
                         std::string* error) {
  if (auto it = entries.find(assetPath); it != entries.end()) return it->second.get();
  auto fail = [&](std::string why) -> T* {
    // The reason is copied out first because the next line moves from it.
    if (error) *error = why;
    failures.emplace(std::string(assetPath), std::move(why));
    return nullptr;
  };
  if (auto it = failures.find(assetPath); it != failures.end()) {
    if (error) *error = it->second;
    return nullptr;
  }
  const std::filesystem::path file = FileOf(assetPath);
  if (file.empty()) return fail("asset path '" + std::string(assetPath) + "' is refused");
  AssetLoader::Result loaded = AssetLoader::Load(file, std::string(assetPath));
  if (!loaded.asset) return fail("asset '" + std::string(assetPath) + "': " + loaded.error);
  const AssetT* typed = As<AssetT>(*loaded.asset);
  if (!typed)
    return fail("asset '" + std::string(assetPath) + "' ('" + file.string() + "') is a " +
                std::string(AssetKindName(loaded.asset->Kind())) + ", not a " + kind);
  // The map entry is made only after the load and the kind check, so a failed path leaves no null
  // entry for the first lookup to return.
  auto& entry = entries[std::string(assetPath)];
  entry = std::make_unique<T>(*typed);
  return entry.get();
}

Mesh* RenderAssetCache::GetMesh(std::string_view assetPath, std::string* error) {
  return Get<Mesh, MeshAsset>(m_meshes, m_meshFailures, assetPath, "mesh", error);
}

Material* RenderAssetCache::GetMaterial(std::string_view assetPath, std::string* error) {
  return Get<Material, MaterialAsset>(m_materials, m_materialFailures, assetPath, "material",
                                      error);
}

}  // namespace engine
