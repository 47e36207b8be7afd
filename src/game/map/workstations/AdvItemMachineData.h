#pragma once

#include "engine/scene/ObjectRef.h"
#include "game/map/workstations/NorItemMachineData.h"

namespace game {

// State of a shown advanced item machine (of the inherited fields it uses the output grid, the
// full tip and the player).
class AdvItemMachineData : public NorItemMachineData {
 public:
  using NorItemMachineData::NorItemMachineData;

  int maxNorItemCount = 64;
  float norItemHeight = 0.0f;
  int outNeedCostCount = 1;
  int currCostCount = 0;
  float currCostCd = 0.0f;
  float costIntervalTime = 0.0f;
  bool bCanCreateOut = false;
  float nextDownCd = 0.0f;
  engine::ObjectRef<engine::Transform> tsNoInItemTip;
};

}  // namespace game
