#pragma once

#include <any>
#include <typeinfo>

#include "engine/framework/GameEventArgs.h"
#include "engine/scene/ObjectRef.h"

namespace engine {

class EntityLogic;

// Fired (queued) by the EntityManager once an entity is shown (after its OnShow).
class ShowEntitySuccessEventArgs : public GameEvent<ShowEntitySuccessEventArgs> {
 public:
  ObjectRef<EntityLogic> entityLogic;
  const std::type_info* entityLogicType = nullptr;
  int entityId = 0;
  float duration = 0.0f;  // seconds from the request to the show
  std::any userData;

  void Clear() override {
    entityLogic = nullptr;
    entityLogicType = nullptr;
    entityId = 0;
    duration = 0.0f;
    userData.reset();
  }
};

}  // namespace engine
