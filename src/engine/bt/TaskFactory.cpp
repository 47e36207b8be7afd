/*
 * Maps names to creator functions, which the loader calls for element types that are not built in.
 * A name is added once and never replaced.
 */
#include "engine/bt/TaskFactory.h"

#include "engine/bt/TreeLoader.h"
#include "engine/core/Log.h"

namespace engine::bt {

TaskFactory& TaskFactory::Default() {
  static TaskFactory factory;
  return factory;
}

bool TaskFactory::Add(std::string name, std::function<std::unique_ptr<Task>()> create) {
  // The four generic names are refused too, since the loader reads such an element as a form whose
  // ID gives the type.
  if (TreeLoader::IsBuiltIn(name) || name == "Action" || name == "Condition" ||
      name == "Decorator" || name == "Control") {
    Log::EngineError("task name '{}' is a built-in node type", name);
    return false;
  }
  if (name.empty() || m_tasks.count(name)) {
    Log::EngineError("task name '{}' is already registered", name);
    return false;
  }
  m_tasks.emplace(std::move(name), std::move(create));
  return true;
}

bool TaskFactory::Has(std::string_view name) const {
  return m_tasks.find(name) != m_tasks.end();
}

std::unique_ptr<Task> TaskFactory::Create(std::string_view name) const {
  // The map's std::less<> allows this lookup without building a std::string.
  auto it = m_tasks.find(name);
  return it == m_tasks.end() ? nullptr : it->second();
}

std::vector<std::string> TaskFactory::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, create] : m_tasks) names.push_back(name);
  return names;
}

}  // namespace engine::bt
