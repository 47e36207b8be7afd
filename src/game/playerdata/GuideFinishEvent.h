#pragma once

#include "PlayerData.pb.h"
#include "engine/framework/GameEventArgs.h"

namespace game {

// A tutorial guide was finished by its graph; queued.
class GuideFinishEvent : public engine::GameEvent<GuideFinishEvent> {
 public:
  Msg::GuideType guideType = Msg::None;

  void Clear() override { guideType = Msg::None; }
};

}  // namespace game
