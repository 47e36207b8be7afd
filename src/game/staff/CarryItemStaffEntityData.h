#pragma once

#include <functional>
#include <string>

#include "game/map/EntityData.h"

namespace game {

class CarryItemStaffEntityLogic;

// State of one hired carrying staff member. The creator (an HR station or an advanced carrier
// post) sets the area, the start position and, optionally, the show-complete callback.
class CarryItemStaffEntityData : public EntityData {
 public:
  static constexpr float kDefaultItemSize = 0.2f;
  static constexpr float kDefaultCollectInterval = 0.1f;

  using EntityData::EntityData;

  float CollectItemCD = 0.0f;
  float CollectItemInterval = kDefaultCollectInterval;
  float putItemCD = 0.0f;
  float putItemInterval = 0.0f;
  int maxCollectCount = 0;
  int AreaIndex = 0;
  float itemSizeY = kDefaultItemSize;
  float itemSizeX = kDefaultItemSize;
  // Seconds per unit of height between an item and its place in the carried stack.
  float flySpeed = 0.0f;
  std::function<void(CarryItemStaffEntityLogic*)> OnShowComplete;
};

}  // namespace game
