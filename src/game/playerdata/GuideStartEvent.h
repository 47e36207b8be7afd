#pragma once

#include "PlayerData.pb.h"
#include "engine/framework/GameEventArgs.h"

namespace game {

// A tutorial guide became the running guide; queued.
class GuideStartEvent : public engine::GameEvent<GuideStartEvent> {
 public:
  Msg::GuideType guideType = Msg::None;

  void Clear() override { guideType = Msg::None; }
};

}  // namespace game
