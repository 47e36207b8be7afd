#pragma once

#include "PlayerData.pb.h"
#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace game {

// Frees the running guide's slot and starts the next queued guide (guideType is not consulted).
// Done at once.
class PlayerGuideActionUnActiveGuide : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<Msg::GuideType> guideType{Msg::None};
};

}  // namespace game
