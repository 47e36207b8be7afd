#pragma once

#include <string>

#include "engine/scene/ObjectRef.h"
#include "game/map/EntityData.h"
#include "game/map/workstations/WorkerState.h"

namespace engine {
class GameObject;
class Material;
class Transform;
}  // namespace engine

namespace game {

class IPlayerCoffeeCup;
class ItemHandlerLogic;

// State of one maker staff member seated at an item handler. The handler fills the area, the
// two working stretches (coffee and lazy; -1 switches a mode off), the seat and its slot; the
// staff finds its named children when shown.
class MakerStaffEntityData : public EntityData {
 public:
  static constexpr float kDrinkCoffeeNeedTime = 2.0f;

  using EntityData::EntityData;

  int areaIndex = 0;
  WorkerState workerState = WorkerState::Working;
  float coffeeCD = -1.0f;
  // Working seconds between two cups; <= 0: coffee mode is off.
  float coffeeInterval = -1.0f;
  float drinkCoffeeCD = -1.0f;
  float drinkCoffeeNeedTime = kDrinkCoffeeNeedTime;
  float beLazyCD = -1.0f;
  // Working seconds between two lazy spells; <= 0: lazy mode is off.
  float beLazyInterval = -1.0f;
  float makeCd = 0.0f;
  float makeInterval = 0.0f;
  engine::ObjectRef<ItemHandlerLogic> itemHandlerLogic;
  int staffIndex = 0;

  engine::ObjectRef<engine::GameObject> gbNeedCoffee;
  engine::ObjectRef<engine::GameObject> gbSleepEffect;
  engine::Material* matBelazyCd = nullptr;  // the ring renderer's own copy
  engine::ObjectRef<engine::GameObject> gbBelazyCd;
  engine::ObjectRef<engine::GameObject> gbBelazyingTip;
  engine::ObjectRef<engine::Transform> attachTs;
  engine::ObjectRef<engine::Transform> tsCoffeePlace;
  engine::ObjectRef<IPlayerCoffeeCup> currCoffeeLogic;
  bool bHasItem = false;
};

}  // namespace game
