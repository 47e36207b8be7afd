#pragma once

#include "engine/framework/GameEventArgs.h"
#include "game/camera/InfoType.h"

namespace game {

// A camera view change has completed; `currType` is the view now shown. Raised queued.
class CameraFollowTypeChangedEvent : public engine::GameEvent<CameraFollowTypeChangedEvent> {
 public:
  InfoType currType = InfoType::Nor;

  void Clear() override { currType = InfoType::Nor; }
};

}  // namespace game
