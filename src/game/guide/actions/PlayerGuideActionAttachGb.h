#pragma once

#include <vector>

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"

namespace engine {
class Transform;
class GameObject;
}  // namespace engine

namespace game {

// Places tsSelf at tsTarget's position plus offsetPos and, with bAttachRot, turns it to
// tsTarget's angles plus offsetRot.
// Done at once.
class PlayerGuideActionAttachGb : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<engine::Transform*> tsSelf;
  engine::bt::Port<engine::Transform*> tsTarget;
  engine::bt::Port<engine::Vector3> offsetPos;
  engine::bt::Port<engine::Vector3> offsetRot;
  engine::bt::Port<bool> bAttachRot;
};

}  // namespace game
