#pragma once

#include <memory>

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/tween/Easing.h"

namespace game {

// Flies the follow camera to the fixed view pos / rot over time; ends when it has arrived (at
// once without a follow camera). Following stays off until a move back to the player.
class PlayerGuideActionMoveCameraToTargetPos : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<engine::Vector3> pos;
  engine::bt::Port<engine::Vector3> rot;
  engine::bt::Port<float> time{1.0f};
  engine::bt::Port<engine::Ease> ease{engine::Ease::InOutQuad};
  bool bMoveFinish = false;

 private:
  std::shared_ptr<char> m_alive = std::make_shared<char>();
};

}  // namespace game
