#pragma once

#include <string>

namespace engine {

// Why a scene or prefab file could not be loaded: the file, the object path from the root
// ("Root/Child/Leaf", empty for file-level faults), the field ("transform.position",
// "components[1].type", "MapEntityMark.posId") and the reason.
struct LoadError {
  std::string file;
  std::string objectPath;
  std::string field;
  std::string reason;

  bool empty() const { return reason.empty(); }
  // "<file>: object '<path>': field '<field>': <reason>", leaving out the parts that are empty.
  std::string ToString() const;
};

}  // namespace engine
