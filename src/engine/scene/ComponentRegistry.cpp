/*
 * Keeps component types findable by name and by C++ type. The name map owns the entries and the
 * type map only points at them, so an entry must stay in the first for as long as the second
 * refers to it.
 */
#include "engine/scene/ComponentRegistry.h"

#include "engine/core/Log.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Default() {
  static ComponentRegistry registry;
  return registry;
}

bool ComponentRegistry::Add(std::unique_ptr<ComponentType> type) {
  if (type->name.empty()) {
    Log::EngineError("ComponentRegistry: a component type needs a name");
    return false;
  }
  if (m_byName.count(type->name)) {
    Log::EngineError("ComponentRegistry: component type '{}' is already registered", type->name);
    return false;
  }
  // Taken before the move below empties the unique_ptr.
  const ComponentType* raw = type.get();
  m_byName.emplace(type->name, std::move(type));
  m_byType.emplace(raw->type, raw);  // the first name of a type wins for messages
  return true;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = m_byName.find(name);
  return it == m_byName.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
  auto it = m_byType.find(type);
  return it == m_byType.end() ? nullptr : it->second;
}

// Names come out sorted, the order of the std::map.
std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  names.reserve(m_byName.size());
  for (const auto& [name, type] : m_byName) names.push_back(name);
  return names;
}

}  // namespace engine
