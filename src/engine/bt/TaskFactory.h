#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/bt/Task.h"

namespace engine::bt {

// Task classes by the name tree files use for them. The game registers its tasks at start-up,
// before any tree loads; tests may use a private factory.
//
//   TaskFactory::Default().Register<MoveToTarget>("MoveToTarget");
class TaskFactory {
 public:
  static TaskFactory& Default();

  // Refused (false, logged) when the name is taken or is one of the built-in composites and
  // decorators.
  template <typename T>
  bool Register(std::string name) {
    static_assert(std::is_base_of_v<Task, T>, "tasks derive from engine::bt::Task");
    static_assert(std::is_default_constructible_v<T>, "registered tasks need a default ctor");
    return Add(std::move(name), [] { return std::unique_ptr<Task>(std::make_unique<T>()); });
  }

  bool Has(std::string_view name) const;
  std::unique_ptr<Task> Create(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  bool Add(std::string name, std::function<std::unique_ptr<Task>()> create);

  std::map<std::string, std::function<std::unique_ptr<Task>()>, std::less<>> m_tasks;
};

}  // namespace engine::bt
