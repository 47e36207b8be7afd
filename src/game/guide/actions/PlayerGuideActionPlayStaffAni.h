#pragma once

#include <string>

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace engine {
class Transform;
class Animator;
}  // namespace engine

namespace game {

// Plays the animation state aniName on animator, or on the animator of tfTarget's object
// when animator is empty.
// Done at once.
class PlayerGuideActionPlayStaffAni : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<engine::Transform*> tfTarget;
  engine::bt::Port<engine::Animator*> animator;
  engine::bt::Port<std::string> aniName;
};

}  // namespace game
