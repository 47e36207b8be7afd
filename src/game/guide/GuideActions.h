#pragma once

#include <string>
#include <vector>

namespace engine {
class ComponentRegistry;
}
namespace engine::bt {
class TaskFactory;
}

namespace game {

// The tutorial's pieces the scene and the guide graphs name: the guide actions (tasks of the
// behaviour-tree runtime) and the bouncing pointer component. Registering twice does nothing.
class GuideActions {
 public:
  static void Register();
  static void RegisterComponents(engine::ComponentRegistry& registry);
  static void RegisterTasks(engine::bt::TaskFactory& factory);
  // Every guide action's name, as graphs write it.
  static std::vector<std::string> TaskNames();
};

}  // namespace game
