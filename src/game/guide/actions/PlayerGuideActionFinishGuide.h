#pragma once

#include "PlayerData.pb.h"
#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace game {

// Records the guide as finished and raises GuideFinishEvent (queued).
// Done at once.
class PlayerGuideActionFinishGuide : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<Msg::GuideType> guideType{Msg::None};
};

}  // namespace game
