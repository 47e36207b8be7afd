#pragma once

#include <any>
#include <memory>

#include "engine/framework/EventPool.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/EntityLogic.h"
#include "game/map/rest/RestData.h"
#include "game/map/workstations/IMakerStaff.h"
#include "game/staff/MakerStaffEntityData.h"

namespace engine {
class Animator;
class GameEventArgs;
class NavMeshAgent;
class SphereCollider;
}  // namespace engine

namespace game {

class IPlayerCoffeeCup;
class MakerStaffTrigger;
class PosUnlockDataMgr;
class RestLogic;

// A maker staff member seated at an item handler. While Working it takes goods on its make
// cadence (TryMake, driven by the handler). In coffee mode it stops after `coffeeInterval`
// seconds until served a cup, drinks for two seconds and works again; in lazy mode it walks to
// a seat of its area's rest place after `beLazyInterval` seconds, dozes there until the player
// wakes it, and walks back on the navigation mesh. Coffee mode wins when both are set.
class MakerStaffEntityLogic : public EntityLogic, public IMakerStaff {
 public:
  // Animator bools.
  enum class aniType : int { sad = 0, sleep = 1, walk = 2 };
  static const char* AniName(aniType type);

  static constexpr float kLazyWalkSpeed = 4.0f;
  static constexpr float kBackWalkSpeed = 2.0f;
  // Within this of the rest seat the staff has sat down.
  static constexpr float kRestArriveDistance = 0.1f;
  // Within this of the work seat the staff is back (or still close enough to the seat to count
  // as seated when woken).
  static constexpr float kBackArriveDistance = 1.0f;
  static constexpr int kLockRestOfferChanceFirst = 30;  // percent, ask count 1
  static constexpr int kLockRestOfferChanceLater = 10;  // percent, ask count 2 or more

  MakerStaffEntityLogic();
  ~MakerStaffEntityLogic() override;

  void OnShow(const std::any& userData) override;
  void OnHide(bool isShutdown, const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

  // IMakerStaff (the handler).
  bool TryMake(float elapseSeconds) override;
  WorkerState GetWorkerState() const override;
  float MakeCd() const override;
  void RefreshHasItem(bool bHasItem, bool isForce) override;
  EntityLogic* StaffEntityLogic() override { return this; }

  // Serves a cup to a staff member that needs coffee; false (and nothing changes) in any other
  // state.
  bool DrinkCoffee(IPlayerCoffeeCup* coffeeLogic);
  // Wakes a lazy staff member (player touch, or the rest place being closed).
  void StopBelazy();
  void RefreshWorkerState(WorkerState state);
  void RefreshBuffAttr();
  void ShowWorkingEffect(bool isShow);

  // True while going lazy and not yet seated (on the way to the rest seat).
  bool IsWalkingToRest() const;

  std::shared_ptr<MakerStaffEntityData> entityData;
  engine::ObjectRef<engine::NavMeshAgent> meshAgent;
  engine::ObjectRef<engine::GameObject> workingEffect;
  engine::ObjectRef<engine::Animator> animator;
  // The rest seat taken while lazy; null when none (dozing where it stands). Held as an index
  // into restLogic's seats, so a rest place that goes away takes the seat with it.
  const RestData::RestPosInfo* restPosInfo() const;
  int restPosIndex = -1;
  engine::ObjectRef<RestLogic> restLogic;

 private:
  void FindChildren();
  void UpdateCoffee(float elapseSeconds);
  void UpdateLazy(float elapseSeconds);
  void UpdateBack();
  void GoLazy();
  void SitDown();
  void BackAtSeat();
  void OfferLockRest();
  void FreeRestSeat();
  bool LazyModeRuns() const;
  bool RestIsLock() const;
  void SetAni(aniType type, bool value);
  void SetSphere(bool enabled);
  void OnBuffUpgrade(void* sender, const engine::GameEventArgs& e);
  void OnLockRest(void* sender, const engine::GameEventArgs& e);
  void Unsubscribe();

  engine::ObjectRef<engine::SphereCollider> m_sphere;
  engine::ObjectRef<MakerStaffTrigger> m_trigger;
  bool m_walkingToRest = false;
  // Set once woken: from then on a locked advanced part no longer sends it off at once.
  bool m_wokenSinceShow = false;
  bool m_looksMirrored = false;
  engine::EventPool::HandlerId m_buffHandler = 0;
  engine::EventPool::HandlerId m_lockRestHandler = 0;
};

}  // namespace game
