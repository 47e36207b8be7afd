#pragma once

#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

class ComponentRegistry;
class Prefab;

// Single-root prefabs by asset path ("Assets/Res/EntityRes/Cup"; ".json" is added when the
// path has no extension), each parsed once and kept until Clear. Entities and forms both come
// from such files.
class PrefabCache {
 public:
  // `kind` names what the file must hold in the one-root message ("a prefab", "a form layout").
  PrefabCache(const ComponentRegistry& registry, std::string kind)
      : m_registry(registry), m_kind(std::move(kind)) {}

  // The prefab, or null with `error` saying why (no such asset, a load error, not one root).
  const Prefab* Load(const std::string& assetName, std::string& error);
  void Clear() { m_prefabs.clear(); }

 private:
  const ComponentRegistry& m_registry;
  std::string m_kind;
  std::unordered_map<std::string, std::shared_ptr<const Prefab>> m_prefabs;
};

}  // namespace engine
