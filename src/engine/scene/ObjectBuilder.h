#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/FieldReader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LoadError.h"

namespace engine {

class Prefab;
struct PrefabObject;

// Builds detached live object trees from a Prefab: objects, transforms, components with their
// fields read, then references resolved. No lifecycle call happens here; the Scene adopts the
// result and runs Awake / OnEnable. Internal to the scene module (the loader's trial build,
// Scene::Instantiate and Scene::Populate).
class ObjectBuilder {
 public:
  explicit ObjectBuilder(const Prefab& prefab);
  ~ObjectBuilder();
  ObjectBuilder(const ObjectBuilder&) = delete;
  ObjectBuilder& operator=(const ObjectBuilder&) = delete;

  // Builds every root object; false (with error()) on the first fault.
  bool Build();
  std::vector<std::unique_ptr<GameObject>> TakeRoots() { return std::move(m_roots); }
  const LoadError& error() const { return m_error; }
  bool failed() const { return !m_error.empty(); }

  // FieldReader's side. The first fault wins.
  bool Fail(const std::string& objectPath, const std::string& field, std::string reason);
  void QueueReference(std::string id, std::string objectPath, std::string field,
                      std::function<std::string(const ReferenceTarget&)> assign);
  // The registered name of a component type, else its C++ name.
  std::string TypeLabel(std::type_index type) const;

 private:
  struct PendingReference {
    std::string id;
    std::string objectPath;
    std::string field;
    std::function<std::string(const ReferenceTarget&)> assign;
  };

  std::unique_ptr<GameObject> BuildObject(const PrefabObject& desc, const std::string& path,
                                          bool parentActive);
  bool ResolveReferences();

  const Prefab& m_prefab;
  LoadError m_error;
  std::vector<std::unique_ptr<GameObject>> m_roots;
  std::unordered_map<std::string, ReferenceTarget> m_ids;
  std::vector<PendingReference> m_references;
};

}  // namespace engine
