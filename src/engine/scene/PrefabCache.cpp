/*
 * Loads prefab files on first request and answers repeats from a map, which shares ownership of
 * the prefabs it hands out as raw pointers.
 */
#include "engine/scene/PrefabCache.h"

#include <filesystem>

#include "engine/core/Paths.h"
#include "engine/scene/Prefab.h"

namespace engine {

const Prefab* PrefabCache::Load(const std::string& assetName, std::string& error) {
  // Only successes are stored, so a name that failed is tried afresh on the next call.
  if (auto it = m_prefabs.find(assetName); it != m_prefabs.end()) return it->second.get();
  std::filesystem::path file = Paths::ResolveAsset(assetName);
  if (file.empty()) {
    error = "asset path '" + assetName + "' does not name a file under the content root";
    return nullptr;
  }
  if (!file.has_extension()) file += ".json";
  PrefabLoadResult loaded = Prefab::LoadFile(file, m_registry);
  if (!loaded.ok()) {
    error = loaded.error.ToString();
    return nullptr;
  }
  if (loaded.prefab->roots().size() != 1) {
    error = file.string() + ": " + m_kind + " holds exactly one root object, this one holds " +
            std::to_string(loaded.prefab->roots().size());
    return nullptr;
  }
  const Prefab* raw = loaded.prefab.get();
  // The key is the name as asked for, before ".json" is added.
  m_prefabs.emplace(assetName, std::move(loaded.prefab));
  return raw;
}

}  // namespace engine
