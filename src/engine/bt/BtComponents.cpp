/*
 * Registers the component with a reader that turns a scene object's fields into a ready behaviour.
 * The reader loads the tree first, then reads each variable and checks it against that tree. The
 * first fault goes to the FieldReader under the key it concerns, and reading of that item stops
 * there.
 */
#include "engine/bt/BtComponents.h"

#include <array>
#include <string_view>
#include <utility>

#include "engine/bt/BehaviorTree.h"
#include "engine/bt/TreeLoader.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"

namespace engine::bt {
namespace {

using Kind = BehaviorTree::Variable::Kind;

// Each key both names the value field and selects its Kind, so a new kind needs a row here, a case
// in ReadValue and a mention in the "needs one value" message.
constexpr std::array<std::pair<const char*, Kind>, 8> kVariableKinds = {{
    {"bool", Kind::Bool},
    {"int", Kind::Int},
    {"float", Kind::Float},
    {"string", Kind::String},
    {"vector3", Kind::Vector3},
    {"object", Kind::Object},
    {"transform", Kind::Transform},
    {"objects", Kind::Objects},
}};

void ReadValue(FieldReader& r, const char* key, BehaviorTree::Variable& v) {
  switch (v.kind) {
    case Kind::Bool:
      r.Read(key, v.boolValue);
      break;
    case Kind::Int:
      r.Read(key, v.intValue);
      break;
    case Kind::Float:
      r.Read(key, v.floatValue);
      break;
    case Kind::String:
      r.Read(key, v.stringValue);
      break;
    case Kind::Vector3:
      r.Read(key, v.vectorValue);
      break;
    case Kind::Object:
      r.RefOptional(key, v.object);
      break;
    case Kind::Transform:
      r.RefOptional(key, v.transformValue);
      break;
    case Kind::Objects:
      r.RefOptional(key, v.objects);
      break;
  }
}

// The key that is present decides the kind: {"name": "speed", "float": 2} gives Kind::Float with 2
// in floatValue. No value key, or two of them, fails the entry.
void ReadVariable(FieldReader& r, BehaviorTree::Variable& v, BehaviorTree& tree) {
  if (!r.Read("name", v.name)) return;
  const char* found = nullptr;
  for (const auto& [key, kind] : kVariableKinds) {
    if (!r.Has(key)) continue;
    if (found) {
      r.Fail(key, std::string("a variable has one value, also given \"") + found + "\"");
      return;
    }
    found = key;
    v.kind = kind;
  }
  if (!found) {
    r.Fail("name",
           "needs one value: \"bool\", \"int\", \"float\", \"string\", \"vector3\", "
           "\"object\", \"transform\" or \"objects\"");
    return;
  }
  ReadValue(r, found, v);
  // A value that failed to read must not reach the check, which would judge a default instead.
  if (!r.ok()) return;
  std::string why = tree.CheckVariable(v);
  if (!why.empty()) r.Fail(found, std::move(why));
}

void ReadBehaviorTree(BehaviorTree& c, FieldReader& r) {
  if (!r.Read("tree", c.treeAsset)) return;
  r.ReadOptional("startWhenEnabled", c.startWhenEnabled);
  r.ReadOptional("restartWhenComplete", c.restartWhenComplete);
  TreeLoadResult loaded = TreeLoader::LoadAsset(c.treeAsset);
  if (!loaded.ok()) {
    r.Fail("tree", loaded.error.ToString());
    return;
  }
  // The tree has to be in place before the variables are read, because ReadVariable calls
  // CheckVariable on this component.
  c.SetTree(std::move(loaded.tree));
  if (r.Has("variables"))
    r.ReadList("variables", c.variables,
               [&c](FieldReader& e, BehaviorTree::Variable& v) { ReadVariable(e, v, c); });
}

}  // namespace

bool RegisterBtComponents(ComponentRegistry& registry) {
  return registry.Register<BehaviorTree>("BehaviorTree", ReadBehaviorTree);
}

}  // namespace engine::bt
