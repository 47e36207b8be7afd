#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

class FieldReader;

// One component type that scene and prefab files may name.
struct ComponentType {
  std::string name;
  std::type_index type;
  uint8_t phases = kPhaseAll;
  std::function<std::unique_ptr<Component>()> create;
  // Reads the component's fields from its JSON object; empty for types without fields.
  std::function<void(Component&, FieldReader&)> read;
};

// Type name -> factory and field reader, for the loader. The engine registers its own component
// types at start-up and the game registers its own after it; tests may use a private registry.
//
//   registry.Register<Spinner>("Spinner", [](Spinner& c, FieldReader& r) {
//     r.Read("speed", c.speed);
//     r.Ref("target", c.target);
//   });
class ComponentRegistry {
 public:
  // The registry scene loading uses unless told otherwise.
  static ComponentRegistry& Default();

  // Refused (false, logged) when the name is taken. T must be default-constructible.
  template <typename T>
  bool Register(std::string name, std::function<void(T&, FieldReader&)> readFields = {});

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index type) const;
  std::vector<std::string> Names() const;

 private:
  bool Add(std::unique_ptr<ComponentType> type);

  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> m_byName;
  std::unordered_map<std::type_index, const ComponentType*> m_byType;
};

template <typename T>
bool ComponentRegistry::Register(std::string name,
                                 std::function<void(T&, FieldReader&)> readFields) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  static_assert(std::is_default_constructible_v<T>, "registered components need a default ctor");
  auto type = std::make_unique<ComponentType>(
      ComponentType{std::move(name),
                    std::type_index(typeid(T)),
                    PhasesOf<T>(),
                    [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
                    {}});
  if (readFields) {
    type->read = [fn = std::move(readFields)](Component& c, FieldReader& r) {
      fn(static_cast<T&>(c), r);
    };
  }
  return Add(std::move(type));
}

}  // namespace engine
