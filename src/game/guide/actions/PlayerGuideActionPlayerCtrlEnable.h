#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace game {

// Gives the player's control back (bEnable) or takes it for the guide: the character's
// InGuide flag is the opposite of bEnable.
// Done at once.
class PlayerGuideActionPlayerCtrlEnable : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<bool> bEnable;
};

}  // namespace game
