#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace game {

// Holds the graph for `seconds` of game time (a camera view that stays a moment, or the
// longest a graph waits for the player before it moves on).
class PlayerGuideActionWaitSeconds : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<float> seconds{1.0f};

 private:
  float m_left = 0.0f;
};

}  // namespace game
