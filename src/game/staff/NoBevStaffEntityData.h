#pragma once

#include "engine/scene/ObjectRef.h"
#include "game/map/EntityData.h"

namespace engine {
class Transform;
}

namespace game {

// A staff figure without behaviour: it stands where `attachTs` is.
class NoBevStaffEntityData : public EntityData {
 public:
  using EntityData::EntityData;

  engine::ObjectRef<engine::Transform> attachTs;
};

}  // namespace game
