#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/LoadError.h"

namespace engine {

// Scene and prefab files: one JSON format for both.
//
//   { "objects": [
//       { "id": "door",                   optional; unique over the file (objects and components)
//         "name": "Door",                 required
//         "active": true,                 optional, default true
//         "layer": 0,                     optional, default 0
//         "transform": {                  optional; each part optional (local values)
//           "position": [0, 0, 0],
//           "rotation": [0, 90, 0],       Euler degrees, Transform's convention (Z, X, then Y)
//           "scale": [1, 1, 1] },
//         "components": [                 optional
//           { "type": "Spinner",          required; a name known to the ComponentRegistry
//             "id": "door.spinner",       optional
//             "speed": 90,                the type's own fields, read by its field reader
//             "target": {"ref": "lamp"} } references: {"ref": "<object or component id>"} or
//         ],                                null; asset references are plain path strings
//         "children": [ ... ] } ] }       optional, same shape
//
// A scene file may hold any number of root objects; a prefab holds exactly one. References
// may only name ids of the same file; they are resolved once the whole tree is built. Unknown
// keys anywhere are errors, so that misspelt names do not pass silently.
struct PrefabComponent {
  const ComponentType* type = nullptr;
  std::string id;
  nlohmann::json fields;  // the whole JSON object of the component ("type" and "id" included)
};

struct PrefabObject {
  std::string id;
  std::string name;
  bool active = true;
  int layer = 0;
  Vector3 position{0.0f, 0.0f, 0.0f};
  Vector3 eulerAngles{0.0f, 0.0f, 0.0f};
  Vector3 scale{1.0f, 1.0f, 1.0f};
  std::vector<PrefabComponent> components;
  std::vector<PrefabObject> children;
};

class Prefab;

struct PrefabLoadResult {
  std::shared_ptr<const Prefab> prefab;  // null on failure
  LoadError error;
  bool ok() const { return prefab != nullptr; }
};

// A loaded, immutable object tree description. Loading checks everything a build can meet
// (JSON, structure, component types, every field reader, every reference) by building the
// tree once, so that a failed load yields an error and nothing else, and a successful one
// instantiates without faults (Scene::Instantiate, Scene::Populate). The trial build constructs
// components and reads their fields but runs no lifecycle call, so component constructors must
// not act on the world (register instances and the like in Awake).
class Prefab {
 public:
  // `file` is named in errors as given.
  static PrefabLoadResult LoadFile(
      const std::filesystem::path& file,
      const ComponentRegistry& registry = ComponentRegistry::Default());
  static PrefabLoadResult Parse(std::string_view jsonText, const std::string& sourceName,
                                const ComponentRegistry& registry = ComponentRegistry::Default());
  static PrefabLoadResult FromJson(
      const nlohmann::json& document, const std::string& sourceName,
      const ComponentRegistry& registry = ComponentRegistry::Default());

  const std::string& source() const { return m_source; }
  const std::vector<PrefabObject>& roots() const { return m_roots; }
  const ComponentRegistry& registry() const { return *m_registry; }

 private:
  Prefab(std::string source, const ComponentRegistry& registry)
      : m_source(std::move(source)), m_registry(&registry) {}
  friend class PrefabParser;

  std::string m_source;
  const ComponentRegistry* m_registry;
  std::vector<PrefabObject> m_roots;
};

}  // namespace engine
