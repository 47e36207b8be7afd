#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include <string>

namespace engine {
class GameObject;
}
namespace game {

class EntityLogic;

// Plays the state aniName on the animator of the shared object (or below it); succeeds on its
// first tick.
class StaffActionPlayAnimation : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<engine::GameObject*> selfSharedGB;
  engine::bt::Port<std::string> aniName;
};

}  // namespace game
