#pragma once

#include <memory>

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/tween/Easing.h"
#include "game/camera/InfoType.h"

namespace game {

// Flies the follow camera back to the player with the view infoType over time; ends when the
// camera has arrived (at once without a follow camera).
class PlayerGuideActionMoveCameraToPlayer : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<float> time{1.0f};
  engine::bt::Port<engine::Ease> ease{engine::Ease::InOutQuad};
  engine::bt::Port<InfoType> infoType{InfoType::Nor};
  bool bFinish = false;

 private:
  std::shared_ptr<char> m_alive = std::make_shared<char>();
};

}  // namespace game
