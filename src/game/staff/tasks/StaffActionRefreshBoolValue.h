#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include <string>

namespace engine {
class Animator;
}
namespace game {

class EntityLogic;

// Sets the animator bool keyName to bKeyValue: on the shared animator when one is set, else on
// the animator of the task's own object (or below it); succeeds on its first tick.
class StaffActionRefreshBoolValue : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<engine::Animator*> sharedAnimator;
  engine::bt::Port<std::string> keyName;
  engine::bt::Port<bool> bKeyValue{false};
};

}  // namespace game
