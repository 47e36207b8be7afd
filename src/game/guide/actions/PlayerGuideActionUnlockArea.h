#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace game {

// Opens an area's part: records it in the unlock progress, then opens it on the map.
// Done at once.
class PlayerGuideActionUnlockArea : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<int> areaIndex;
  engine::bt::Port<bool> bIsAdv;
};

}  // namespace game
