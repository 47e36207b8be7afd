#pragma once

#include <vector>

#include "engine/scene/ObjectRef.h"
#include "game/map/EntityData.h"

namespace engine {
class Transform;
}

namespace game {

class CoffeeLogic;

// State of the coffee-carrying staff member: the cups it carries (oldest first) and one place
// per cup.
class CarryCoffeeStaffEntityData : public EntityData {
 public:
  static constexpr int kMaxCarryCoffeeCount = 2;

  using EntityData::EntityData;

  int maxCarryCoffeeCount = kMaxCarryCoffeeCount;
  std::vector<engine::ObjectRef<CoffeeLogic>> listCoffeeLogic;
  std::vector<engine::ObjectRef<engine::Transform>> arrCoffeeAttachTs;
};

}  // namespace game
