/*
 * Holds what a coffee machine needs between frames: its scene points, the cups on its counter, the
 * brewing limits and countdown, and whoever is waiting.
 */
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/MapEntityDataBase.h"

namespace engine {
class Transform;
}

namespace game {

class CarryCoffeeStaffEntityLogic;
class CoffeeLogic;
class PlayerEntityLogic;

// State of a shown coffee machine: its counter, its brew countdown and who stands at it.
class CoffeeMachineData : public MapEntityDataBase {
 public:
  using MapEntityDataBase::MapEntityDataBase;

  engine::ObjectRef<engine::Transform> createCoffeePosTs;
  std::vector<engine::ObjectRef<engine::Transform>> arrCoffeeAttachTs;
  std::vector<engine::ObjectRef<CoffeeLogic>> listCreatedCoffeeLogic;
  // Rises when a cup is brewed, before its show completes, so it can be ahead of
  // listCreatedCoffeeLogic.
  int currCoffeeCount = 0;
  int maxCoffeeCount = 0;
  // Seconds until the next cup; may dip below zero.
  float createCoffeeCD = 0.0f;
  float createCoffeeInterval = 0.0f;
  engine::Vector3 craffStaffPos{0.0f};
  bool bHasStaff = false;
  engine::ObjectRef<CarryCoffeeStaffEntityLogic> carryStaffEntityLogic;
  bool bHasPlayer = false;
  engine::ObjectRef<PlayerEntityLogic> playerEntityLogic;
};

}  // namespace game
