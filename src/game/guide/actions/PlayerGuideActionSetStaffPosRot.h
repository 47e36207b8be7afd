#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"

namespace engine {
class Transform;
}  // namespace engine

namespace game {

// Places tfStaff at pos with the rotation angles rot.
// Done at once.
class PlayerGuideActionSetStaffPosRot : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<engine::Transform*> tfStaff;
  engine::bt::Port<engine::Vector3> pos;
  engine::bt::Port<engine::Vector3> rot;
};

}  // namespace game
