#pragma once

#include <any>
#include <memory>
#include <vector>

#include "PbDataTable.pb.h"
#include "engine/core/Math.h"
#include "engine/framework/Routine.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/EntityLogic.h"
#include "game/player/PlayerEntityData.h"

namespace engine {
class Animator;
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

class AreaItemRenderData;
class EntityItemsRenderer;
class IPlayerCoffeeCup;
class IPlayerCoffeeDrinker;
class IPlayerPutItemReceiver;
class PlayerDataBuffUpgradeEvent;
class PlayerMark;

// The player character: walks where the joystick points, carries a stack of items (and, in the
// coffee area, cups on a plate), meets the workstations through trigger volumes and keeps
// track of the area it stands in. Shown by GamePlayMgr with a PlayerEntityData record.
//
// Trigger volumes: on the volume's own object, the player looks for the interfaces
// IPlayerGetOutStation, IPlayerGetCoffeeStation (pick-up), IPlayerPutItemReceiver (drop),
// IPlayerCoffeeDrinker (maker staff) and IPlayerGuideMoneyPile and makes the Join.../Leave...
// calls itself; volume components must not make them a second time.
class PlayerEntityLogic : public EntityLogic {
 public:
  // Alternating yaw of neighbouring carried items (10 degrees).
  static constexpr float rotLight = 0.17453294f;
  static constexpr float rotRight = -0.17453294f;
  // Sound of a collected or dropped item and the vibration that goes with it.
  static constexpr int kItemSoundId = 103;
  static constexpr float kFeedbackInterval = 0.1f;
  static constexpr float kVibrateSeconds = 0.016f;
  // Seconds of the splash screen's grace after the character is shown.
  static constexpr float kSplashDelay = 0.5f;
  static constexpr const char* kSplashObjectName = "splash(Clone)";

  PlayerEntityLogic();
  ~PlayerEntityLogic() override;

  PlayerEntityData& Data() { return *m_data; }
  const PlayerEntityData& Data() const { return *m_data; }
  bool HasData() const { return m_data != nullptr; }
  EntityItemsRenderer& Stack() { return *entityItemsRenderer; }

  void OnShow(const std::any& userData) override;
  void OnHide(bool isShutdown, const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

  // Movement.
  void RefreshMoveDir(engine::Vector2 dir, bool bForceRefreshDir);
  void StopMove(bool bForce);
  // Places the character at (x, 0, z) and reloads the upgrade values; ignored in the tutorial.
  void RefreshPos(const engine::Vector3& pos);
  bool IsMoving() const { return m_data && m_data->BMoving; }

  // Upgrade values of the current area (capacity, stack layout, collect cadence, cup count).
  void RefreshBuffAttr();

  // Collecting.
  bool CheckAddItemRenderData(ConfigPB::ItemType itemType) const;
  // Space used is below the capacity (the type plays no part).
  bool CheckMax(ConfigPB::ItemType itemType) const;
  // Takes a record the giver has popped: goods join the stack; a money note flies in and
  // `moneyValue` gold is credited at once.
  void AddItemRenderData(AreaItemRenderData* record, int moneyValue);
  // Gold without a flying note.
  void AddOverflowMoney(int value);
  // The top record of the type (null when none is carried).
  AreaItemRenderData* PopAreaItemRenderData(ConfigPB::ItemType itemType);
  int GetItemRenderDataCount(ConfigPB::ItemType itemType) const;
  // Lays out every carried item again from the anchor (normal items first).
  void ResetItemFurrthestPos();

  // Dropping: one physics step spent in a drop volume of `receiver`.
  void PutItemStep(IPlayerPutItemReceiver& receiver, float deltaTime);

  // Coffee.
  bool CheckAddCoffee() const;
  void AddCoffee(IPlayerCoffeeCup* cup);
  bool CheckGiveCoffee() const;
  void GiveCoffee(IPlayerCoffeeDrinker* staff);
  void RefreshCoffeeAndItemAttach();

  void CheckShowCapacityMax(ConfigPB::ItemType itemType);
  void CheckHideCapacityMax();

  // The area check of one position (run every frame with the character's x).
  void RefreshViewArea(float x);

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  std::unique_ptr<EntityItemsRenderer> entityItemsRenderer;
  engine::ObjectRef<PlayerMark> playerMark;
  engine::ObjectRef<engine::Rigidbody> cachedRigidbody;
  // Set by the tutorial while it moves the character.
  bool InGuide = false;
  engine::ObjectRef<engine::Animator> Animator;

 private:
  bool TakeEntityData();
  void CollectPlateCups();
  void CreateStack();
  void ReadPlayerTable();
  // The navigation agent a guide walks the character on (PlayerGuideActionMovePlayer): at the
  // walking speed, and resting until a guide enables it, since the joystick moves the body.
  void PrepareGuideAgent();
  void PlaceAtBornPosition();
  void OnBuffUpgrade(void* sender, const PlayerDataBuffUpgradeEvent& e);
  void FollowTransformFacing();
  void ChangeArea(int area);
  void ClearCoffee();
  // Column rule: opens a new column when the item does not fit, then stacks it on top.
  void PlaceInColumn(AreaItemRenderData& record, int space, const ConfigPB::Item& item);
  void AddGoods(AreaItemRenderData& record, const ConfigPB::Item& item);
  void AddMoney(AreaItemRenderData& record, int moneyValue);
  void PlayItemFeedback();
  void RefreshHeaderItemCount();
  void SetAnimatorBool(const char* name, bool value);
  engine::Routine RepackRoutine();
  engine::Routine RemoveSplashRoutine();

  std::shared_ptr<PlayerEntityData> m_data;
  std::vector<float> m_markXs;  // scratch of the area check
  bool m_subscribed = false;
  bool m_viewQuerySet = false;
};

}  // namespace game
