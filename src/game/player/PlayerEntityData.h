#pragma once

#include <string>
#include <vector>

#include "PbDataTable.pb.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/EntityData.h"

namespace engine {
class Transform;
}

namespace game {

class IPlayerCoffeeCup;

// The player character's state record, handed to the entity manager when the character is
// shown (as a std::shared_ptr<EntityData>) and kept current by PlayerEntityLogic.
class PlayerEntityData : public EntityData {
 public:
  static constexpr float CurrRowHeight_default = -0.27f;

  // MoveSpeed comes from the player table (hundredths of a unit per second) when it is loaded.
  PlayerEntityData(int entityId, std::string assetPath);

  bool BMoving = false;
  // Unit facing in the ground plane: x is world x, y is world z.
  engine::Vector2 CurrDir{0.0f, 1.0f};
  // (0, yaw, 0) in radians, handed to the carried stack.
  engine::Vector3 Rot{0.0f};
  float MoveSpeed = 0.0f;
  // Which big areas are in view; sized by the area table when the character is shown.
  std::vector<bool> CurrViewArea;
  float CollectItemCD = 0.0f;
  float CollectItemInterval = 0.0f;
  float PutItemCD = 0.0f;
  float PutItemInterval = 0.05f;
  int CurrAreaIndex = -1;
  // Active capacity upgrade of the area (buffValue: capacity in space units) and the stack
  // layout row it selects; rows of the loaded table.
  const ConfigPB::Buff* capacityBuffCfg = nullptr;
  const ConfigPB::ItemStack* ItemStackCfg = nullptr;
  // Items carried on the stack above the character's head: every goods and advanced goods
  // item on it, those still flying in included (money notes only pass through). Kept current
  // by PlayerEntityLogic whenever it changes the stack, and once a frame after the stack moves.
  int HeaderItemCount = 0;
  int CurrRowSpaceRemaining = 0;
  float CurrRowHeight = CurrRowHeight_default;
  float CurrLength = 0.0f;
  engine::ObjectRef<engine::Transform> tsCoffeePlate;
  std::vector<engine::ObjectRef<engine::Transform>> arrCoffeeAttachTs;
  // Carried cups, oldest first.
  std::vector<engine::ObjectRef<IPlayerCoffeeCup>> listCoffeeLogic;
  int MaxCarryCoffeeCount = 0;
  engine::ObjectRef<engine::Transform> tsItemRendererAttach;
  bool bCanResetItemFurrthestPosCd = false;
  // Seconds of flight per unit of distance into the character.
  float norItemFlySpeed = 1.0f;
  float advItemFlySpeed = 1.0f;
  float moneyItemFlySpeed = 1.0f;
};

}  // namespace game
