#pragma once

#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace game {

// Ends the delayed calls and tweens the device helpers started on an object, so that none of
// them outlives what it works on: routines owned by the object (ZebUtility::DelayAction_ByCo)
// stop when it leaves the active hierarchy or is destroyed, and tweens whose target is the
// object (ZebUtility::DelayAction_ByTweener, EngineExtend's tweens) are killed, without
// completing, when it is destroyed.
class ObjectTaskGuard : public engine::Component {
 public:
  // The object's guard, added on first use.
  static ObjectTaskGuard& On(engine::GameObject& object);

  void OnDisable() override;
  void OnDestroy() override;

 private:
  void StopRoutines();
};

}  // namespace game
