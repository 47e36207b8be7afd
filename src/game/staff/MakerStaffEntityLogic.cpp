/*
 * Runs one staff member as a small state machine on WorkerState, driven by OnUpdate and by outside
 * calls. OnShow binds the data, the handler slot and the prefab children, then enters Working;
 * OnHide gives back the slot, the rest seat and the subscriptions. Coffee mode cycles Working,
 * NeedCoffee, DrinkCoffee, and lazy mode cycles Working, BeLazy, StopBeLazy, with countdowns kept
 * in the shared entity data. RefreshWorkerState stores each new state and applies its looks, while
 * the callers set the timers and move the agent. Goods are a separate track: the handler calls
 * TryMake, which succeeds in Working alone.
 */
#include "game/staff/MakerStaffEntityLogic.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/framework/ReferencePool.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/datatable/DataTableError.h"
#include "game/map/GuideGbMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/rest/RestLogic.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/player/IPlayerCoffeeCup.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/LockRestEvent.h"
#include "game/playerdata/PlayerDataBuffUpgradeEvent.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/staff/MakerStaffDrinkCoffeeEvent.h"
#include "game/staff/MakerStaffStartBelazyEvent.h"
#include "game/staff/MakerStaffStopBelazyEvent.h"
#include "game/staff/MakerStaffTrigger.h"
#include "game/staff/StaffForms.h"

namespace game {
namespace {

constexpr const char* kProgressProperty = "_Progress";

// Null while there is no player data. Callers differ in how they read that: RestIsLock takes it as
// locked, UpdateLazy as no lock on the advanced part, and OfferLockRest does nothing.
PosUnlockDataMgr* PosUnlock() {
  PlayerDataMgr* data = PlayerDataMgr::Instance();
  return data ? &data->PosUnlockDataMgr() : nullptr;
}

// A descendant by name, depth first (prefabs nest their looks at any depth).
engine::Transform* FindDeep(engine::Transform* root, std::string_view name) {
  // The root itself is not tested. A match nested under an earlier sibling wins over a direct
  // child that comes later, so names should be unique within the prefab.
  if (!root) return nullptr;
  for (int i = 0; i < root->childCount(); ++i) {
    engine::Transform* child = root->GetChild(i);
    if (child->name() == name) return child;
    if (engine::Transform* found = FindDeep(child, name)) return found;
  }
  return nullptr;
}

engine::GameObject* FindObject(engine::Transform* root, std::string_view name) {
  engine::Transform* t = FindDeep(root, name);
  return t ? t->gameObject() : nullptr;
}

// Accepts null, so a prefab may lack any of the optional looks, and skips SetActive when the
// object is already in the wanted state.
void SetShown(engine::GameObject* object, bool shown) {
  if (object && object->activeSelf() != shown) object->SetActive(shown);
}

// FireNow runs the listeners inside this call, so the caller's state should be what listeners are
// meant to see. TEvent needs an entityLogic member that can take the sender.
template <typename TEvent>
void Raise(EntityLogic* sender) {
  if (!GameEntry::Services().event) return;
  auto* e = engine::ReferencePool::Acquire<TEvent>();
  e->entityLogic = sender;
  GameEntry::Event().FireNow(sender, e);
}

}  // namespace

const char* MakerStaffEntityLogic::AniName(aniType type) {
  switch (type) {
    case aniType::sad:
      return "sad";
    case aniType::sleep:
      return "sleep";
    case aniType::walk:
      return "walk";
  }
  return "";
}

MakerStaffEntityLogic::MakerStaffEntityLogic() = default;

// Covers an object destroyed without OnHide. After a normal hide the handler id is already 0 and
// this does nothing.
MakerStaffEntityLogic::~MakerStaffEntityLogic() {
  Unsubscribe();
}

void MakerStaffEntityLogic::OnShow(const std::any& userData) {
  EntityLogic::OnShow(userData);
  // On a wrong data type entityData becomes null and the show stops here, before anything is
  // linked or subscribed. OnUpdate, TryMake and the other outside entry points test for that null.
  entityData = std::dynamic_pointer_cast<MakerStaffEntityData>(m_EntityData);
  if (!entityData) {
    engine::Log::Error("maker staff {}: the show data is not a MakerStaffEntityData", Id());
    return;
  }
  MakerStaffEntityData& d = *entityData;
  // These belong to one show and start afresh each time. m_looksMirrored is left out on purpose,
  // because the turned children keep their new pose from one show to the next.
  m_walkingToRest = false;
  m_wokenSinceShow = false;
  restPosIndex = -1;
  restLogic = nullptr;

  // The agent must not fight the placement at the work seat.
  meshAgent = GetComponent<engine::NavMeshAgent>();
  if (meshAgent) meshAgent->SetEnabled(false);
  // Puts this object in the handler's slot for staffIndex; OnHide clears the same slot.
  if (d.itemHandlerLogic) d.itemHandlerLogic->RefreshMakerStaff(this, d.staffIndex);
  if (d.attachTs)
    transform()->SetPositionAndRotation(d.attachTs->position(), d.attachTs->rotation());
  m_trigger = GetComponent<MakerStaffTrigger>();
  if (m_trigger) m_trigger->makerStaffEntityLogic = this;
  FindChildren();

  m_sphere = GetComponent<engine::SphereCollider>();
  if (d.coffeeInterval <= 0.0f && d.beLazyInterval <= 0.0f && m_sphere) {
    // Neither mode runs: nothing for the player to do with this staff member.
    engine::Scene::Destroy(m_sphere);
    m_sphere = nullptr;
  }

  // The state has to be set before RefreshHasItem, which reads it. The forced call is needed
  // because bHasItem starts as false, and an unforced call with false would return without
  // touching the looks.
  RefreshWorkerState(WorkerState::Working);
  RefreshBuffAttr();
  RefreshHasItem(false, true);

  // A buff handler id of 0 means that neither event is subscribed. Testing it keeps a repeated
  // show from subscribing twice.
  if (GameEntry::Services().event && m_buffHandler == 0) {
    m_buffHandler = GameEntry::Event().Subscribe(PlayerDataBuffUpgradeEvent::EventId, this,
                                                 &MakerStaffEntityLogic::OnBuffUpgrade);
    m_lockRestHandler = GameEntry::Event().Subscribe(LockRestEvent::EventId, this,
                                                     &MakerStaffEntityLogic::OnLockRest);
  }
}

void MakerStaffEntityLogic::FindChildren() {
  MakerStaffEntityData& d = *entityData;
  engine::Transform* root = transform();
  d.gbNeedCoffee = FindObject(root, "NeedCoffee");
  d.gbSleepEffect = FindObject(root, "Sleep");
  d.gbBelazyingTip = FindObject(root, "BelazyingTip");
  d.gbBelazyCd = FindObject(root, "BelazyCD");
  d.tsCoffeePlace = FindDeep(root, "CoffeePlace");
  // Everything starts hidden, and the RefreshWorkerState call in OnShow then turns on what Working
  // needs. Running this after that call would hide those looks again.
  SetShown(d.gbNeedCoffee, false);
  SetShown(d.gbSleepEffect, false);
  SetShown(d.gbBelazyingTip, false);
  SetShown(d.gbBelazyCd, false);

  // Each staff member draws its own ring progress.
  d.matBelazyCd = nullptr;
  if (d.gbBelazyCd) {
    engine::Transform* progress = d.gbBelazyCd->transform()->Find("Progress");
    auto* ring = progress ? progress->gameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
    if (ring) d.matBelazyCd = ring->material();
    if (d.matBelazyCd) d.matBelazyCd->SetFloat(kProgressProperty, 0.0f);
  }

  // A staff member facing the default way gets its bubble and dozing effect turned to the camera.
  float yaw = std::fmod(transform()->localEulerAngles().y, 360.0f);
  if (yaw < 0.0f) yaw += 360.0f;
  // Done once per object: negating the bubble's x a second time would put it back on the old side.
  if (!m_looksMirrored && (yaw <= 10.0f || yaw >= 350.0f)) {
    m_looksMirrored = true;
    if (d.gbNeedCoffee) {
      engine::Transform* bubble = d.gbNeedCoffee->transform();
      engine::Vector3 euler = bubble->localEulerAngles();
      euler.y = 0.0f;
      bubble->SetLocalEulerAngles(euler);
      engine::Vector3 pos = bubble->localPosition();
      pos.x = -pos.x;
      bubble->SetLocalPosition(pos);
    }
    if (d.gbSleepEffect) {
      engine::Transform* sleep = d.gbSleepEffect->transform();
      engine::Vector3 euler = sleep->localEulerAngles();
      euler.x = 60.0f;
      sleep->SetLocalEulerAngles(euler);
    }
  }

  animator = nullptr;
  if (engine::Transform* first = root->GetChild(0))
    animator = first->gameObject()->GetComponentInChildren<engine::Animator>(true);
  // Falls back to the cached animation when the first child yields no animator.
  if (!animator) animator = CachedAnimation();
  workingEffect = FindObject(root, "WorkingEffect");
}

void MakerStaffEntityLogic::OnHide(bool isShutdown, const std::any& userData) {
  Unsubscribe();
  FreeRestSeat();
  if (entityData) {
    ItemHandlerLogic* handler = entityData->itemHandlerLogic;
    const int index = entityData->staffIndex;
    // The slot is cleared only if it still holds this object. Another staff member may have been
    // put there in the meantime and must not be removed.
    if (handler && index >= 0) {
      const auto& seats = handler->GetArrMakerStaffLogic();
      if (index < static_cast<int>(seats.size()) && seats[index] == this)
        handler->RefreshMakerStaff(nullptr, index);
    }
    entityData->currCoffeeLogic = nullptr;
  }
  if (m_trigger) m_trigger->makerStaffEntityLogic = nullptr;
  EntityLogic::OnHide(isShutdown, userData);
}

void MakerStaffEntityLogic::Unsubscribe() {
  // Both subscriptions are made and dropped together, so one id answers for both. The ids are
  // reset even when the event service is already gone, which makes repeated calls harmless.
  if (m_buffHandler == 0) return;
  if (GameEntry::Services().event) {
    GameEntry::Event().Unsubscribe(PlayerDataBuffUpgradeEvent::EventId, m_buffHandler);
    GameEntry::Event().Unsubscribe(LockRestEvent::EventId, m_lockRestHandler);
  }
  m_buffHandler = 0;
  m_lockRestHandler = 0;
}

// --- Per frame ---

void MakerStaffEntityLogic::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  EntityLogic::OnUpdate(elapseSeconds, realElapseSeconds);
  if (!entityData) return;
  MakerStaffEntityData& d = *entityData;
  // Runs in every state, so the make cooldown also passes during a break. It stops once it reaches
  // zero or below, so at most the overshoot of one frame is carried over, however long the wait.
  if (d.makeCd > 0.0f) d.makeCd -= elapseSeconds;
  if (d.coffeeInterval > 0.0f)
    UpdateCoffee(elapseSeconds);
  else if (LazyModeRuns())
    UpdateLazy(elapseSeconds);
  // Kept outside the mode choice above: when the rest place is locked, LazyModeRuns turns false,
  // yet a staff member just woken by that lock still has to get back to its seat.
  if (d.workerState == WorkerState::StopBeLazy) UpdateBack();
}

void MakerStaffEntityLogic::UpdateCoffee(float elapseSeconds) {
  MakerStaffEntityData& d = *entityData;
  // NeedCoffee has no branch because no timer ends it; DrinkCoffee does. The working countdown is
  // refilled after the drink, so waiting and drinking do not use up the next working stretch.
  if (d.workerState == WorkerState::DrinkCoffee) {
    d.drinkCoffeeCD -= elapseSeconds;
    if (d.drinkCoffeeCD < 0.0f) {
      RefreshWorkerState(WorkerState::Working);
      d.coffeeCD = d.coffeeInterval;
    }
  } else if (d.workerState == WorkerState::Working) {
    d.coffeeCD -= elapseSeconds;
    if (d.coffeeCD < 0.0f) {
      RefreshWorkerState(WorkerState::NeedCoffee);
      SetShown(d.gbNeedCoffee, true);
      // The cup drunk last time leaves the table now.
      if (d.currCoffeeLogic) {
        d.currCoffeeLogic->DeactivateCup();
        d.currCoffeeLogic = nullptr;
      }
    }
  }
}

void MakerStaffEntityLogic::UpdateLazy(float elapseSeconds) {
  MakerStaffEntityData& d = *entityData;
  if (d.workerState == WorkerState::BeLazy) {
    // The remaining distance says nothing useful while the path is pending. The limit follows the
    // agent's stopping distance: with 0.5 the agent halts about 0.5 away and would not get within
    // 0.1, so 0.51 is used; with 0 the limit stays 0.1.
    if (m_walkingToRest && meshAgent && meshAgent->enabled() && !meshAgent->pathPending() &&
        meshAgent->remainingDistance() <
            std::max(kRestArriveDistance, meshAgent->stoppingDistance() + 0.01f)) {
      SitDown();
    }
    // Once seated, no timer ends the spell; the staff stays until StopBelazy.
    return;
  }
  if (d.workerState != WorkerState::Working) return;
  d.beLazyCD -= elapseSeconds;
  PosUnlockDataMgr* unlock = PosUnlock();
  const bool advLocked = unlock && !unlock->IsUnlockArea(d.areaIndex, true);
  // With the advanced part locked, the first Working frame already sends the staff off, whatever
  // its countdown says. After it has been woken once, it works the full interval between spells.
  if (d.beLazyCD < 0.0f || (advLocked && !m_wokenSinceShow)) {
    GoLazy();
    return;
  }
  // The ring fills as the countdown runs down: an interval of 20 with 5 left gives 1 - 5/20 =
  // 0.75. LazyModeRuns has already ruled out an interval of zero.
  if (d.matBelazyCd)
    d.matBelazyCd->SetFloat(kProgressProperty, 1.0f - d.beLazyCD / d.beLazyInterval);
}

void MakerStaffEntityLogic::GoLazy() {
  MakerStaffEntityData& d = *entityData;
  RefreshWorkerState(WorkerState::BeLazy);
  SetShown(d.gbBelazyingTip, true);
  // Only a staff member that can walk claims a seat.
  restLogic = meshAgent ? RestLogic::FindAreaRest(d.areaIndex) : nullptr;
  restPosIndex = -1;
  // The seat pointer must point into listPosInfo, since the subtraction turns it into an index:
  // the third element gives 2. restPosInfo turns the index back into a pointer.
  if (const RestData::RestPosInfo* seat = restLogic ? restLogic->GetRestPosInfo(this) : nullptr)
    restPosIndex = static_cast<int>(seat - restLogic->restData->listPosInfo.data());
  m_walkingToRest = false;
  if (const RestData::RestPosInfo* seat = restPosInfo(); seat && meshAgent) {
    // The agent has been off since the work seat and must be on before it is given a destination.
    meshAgent->SetEnabled(true);
    meshAgent->SetSpeed(kLazyWalkSpeed);
    m_walkingToRest = meshAgent->SetDestination(seat->pos);
    // Gives up a seat that can't be reached, so that it isn't held in vain. restPosInfo then
    // returns null and SitDown leaves the staff's rotation alone.
    if (!m_walkingToRest) FreeRestSeat();
  }
  // No free seat, no agent, or a seat off the mesh: the staff dozes where it stands.
  if (!m_walkingToRest) SitDown();
}

// Reached by arriving at the seat or directly from GoLazy when there is no walk. The state stays
// BeLazy; clearing m_walkingToRest is what marks the staff as seated.
void MakerStaffEntityLogic::SitDown() {
  MakerStaffEntityData& d = *entityData;
  m_walkingToRest = false;
  Raise<MakerStaffStartBelazyEvent>(this);
  if (d.areaIndex == 0) {
    if (MapEntityMgr* mgr = MapEntityMgr::Instance())
      mgr->AddGuideMarkGB(MarkType::BelazyStaff, gameObject());
  }
  SetAni(aniType::walk, false);
  // The agent goes off before the turn, so that it can't steer the rotation away from the seat's
  // angles.
  if (meshAgent) meshAgent->SetEnabled(false);
  if (const RestData::RestPosInfo* seat = restPosInfo())
    transform()->SetEulerAngles(seat->eulerAngles);
}

void MakerStaffEntityLogic::UpdateBack() {
  // With no running agent there is no distance to wait for, so the staff is placed at once instead
  // of staying in StopBeLazy.
  if (!meshAgent || !meshAgent->enabled()) {
    BackAtSeat();
    return;
  }
  if (!meshAgent->pathPending() && meshAgent->remainingDistance() <= kBackArriveDistance)
    BackAtSeat();
}

void MakerStaffEntityLogic::BackAtSeat() {
  MakerStaffEntityData& d = *entityData;
  // Off the agent first, so that it does not pull the staff back off the seat.
  if (meshAgent) meshAgent->SetEnabled(false);
  if (d.attachTs)
    transform()->SetPositionAndRotation(d.attachTs->position(), d.attachTs->rotation());
  // A full interval is set before work resumes. The old countdown may be below zero and would send
  // the staff off again on the next update.
  d.beLazyCD = d.beLazyInterval;
  RefreshWorkerState(WorkerState::Working);
}

bool MakerStaffEntityLogic::IsWalkingToRest() const {
  return entityData && entityData->workerState == WorkerState::BeLazy && m_walkingToRest;
}

// Reads entityData without a test, as does LazyModeRuns, so callers must have checked it first.
bool MakerStaffEntityLogic::RestIsLock() const {
  PosUnlockDataMgr* unlock = PosUnlock();
  // Without progress there is no rest place to go to.
  return !unlock || unlock->RestIsLock(entityData->areaIndex);
}

bool MakerStaffEntityLogic::LazyModeRuns() const {
  // While the rest place is locked UpdateLazy is not called, so the lazy countdown stands still
  // instead of running out.
  return entityData->beLazyInterval > 0.0f && !RestIsLock();
}

// --- Handler ---

bool MakerStaffEntityLogic::TryMake(float /*elapseSeconds*/) {
  if (!entityData) return false;
  MakerStaffEntityData& d = *entityData;
  // The elapsed time is not needed here because OnUpdate runs the cooldown. A result of true means
  // that one make was started and its cooldown charged.
  if (d.workerState != WorkerState::Working || d.makeCd > 0.0f) return false;
  RefreshHasItem(true, false);
  // Added, not set: time waited below zero counts towards the next make.
  d.makeCd += d.makeInterval;
  return true;
}

WorkerState MakerStaffEntityLogic::GetWorkerState() const {
  return entityData ? entityData->workerState : WorkerState::Working;
}

float MakerStaffEntityLogic::MakeCd() const {
  return entityData ? entityData->makeCd : 0.0f;
}

void MakerStaffEntityLogic::RefreshHasItem(bool bHasItem, bool isForce) {
  if (!entityData) return;
  MakerStaffEntityData& d = *entityData;
  if (!isForce && d.bHasItem == bHasItem) return;
  d.bHasItem = bHasItem;
  const bool working = d.workerState == WorkerState::Working;
  // Outside Working the sleep pose belongs to the current state, such as NeedCoffee, and must not
  // be overwritten. The stored bHasItem is applied when RefreshWorkerState next enters Working.
  if (working) {
    // A working staff member without goods dozes at its desk.
    SetAni(aniType::sleep, !bHasItem);
    SetShown(d.gbSleepEffect, !bHasItem);
  }
  ShowWorkingEffect(bHasItem && working);
}

// --- Coffee, waking ---

bool MakerStaffEntityLogic::DrinkCoffee(IPlayerCoffeeCup* coffeeLogic) {
  // The state test also turns away a second cup, since the first one has already moved the staff
  // to DrinkCoffee.
  if (!entityData || entityData->workerState != WorkerState::NeedCoffee) return false;
  MakerStaffEntityData& d = *entityData;
  RefreshWorkerState(WorkerState::DrinkCoffee);
  SetShown(d.gbNeedCoffee, false);
  // A null cup is accepted: the staff still drinks, with nothing placed on the table. The cup
  // stays referenced until the next NeedCoffee, when UpdateCoffee removes it.
  if (coffeeLogic) coffeeLogic->SetTargetAttachTransForm(d.tsCoffeePlace);
  d.currCoffeeLogic = coffeeLogic;
  d.drinkCoffeeCD = d.drinkCoffeeNeedTime;
  Raise<MakerStaffDrinkCoffeeEvent>(this);
  return true;
}

void MakerStaffEntityLogic::StopBelazy() {
  if (!entityData) return;
  MakerStaffEntityData& d = *entityData;
  if (d.beLazyInterval <= 0.0f || d.workerState != WorkerState::BeLazy) return;
  SetShown(d.gbBelazyingTip, false);
  // Must be worked out before m_walkingToRest is cleared. A staff member caught 3 units from its
  // seat counts as still walking, so it turns back without the stop event or an offer.
  const bool seated =
      !m_walkingToRest || !meshAgent || !meshAgent->enabled() ||
      (!meshAgent->pathPending() && meshAgent->remainingDistance() < kBackArriveDistance);
  m_walkingToRest = false;
  m_wokenSinceShow = true;
  RefreshWorkerState(WorkerState::StopBeLazy);
  if (seated) {
    Raise<MakerStaffStopBelazyEvent>(this);
    // When the wake-up comes from the rest place being locked, there is nothing left to offer.
    if (!RestIsLock()) OfferLockRest();
  }
  bool walking = false;
  if (meshAgent && d.attachTs) {
    meshAgent->SetEnabled(true);
    meshAgent->SetSpeed(kBackWalkSpeed);
    const engine::Vector3 seat = d.attachTs->position();
    // The walk aims at height 0 below the seat; BackAtSeat later restores the exact seat position
    // and rotation.
    walking = meshAgent->SetDestination(engine::Vector3(seat.x, 0.0f, seat.z));
  }
  // Released as the staff sets off, so another one can claim the seat during the walk back.
  FreeRestSeat();
  // No way back over the mesh: the staff is put back at once rather than left stranded.
  if (!walking) BackAtSeat();
}

void MakerStaffEntityLogic::OfferLockRest() {
  PosUnlockDataMgr* unlock = PosUnlock();
  if (!unlock) return;
  const int area = entityData->areaIndex;
  const int asked = unlock->GetLockRestAskCount(area);
  // The first wake-up in an area is just counted and shows nothing. With a count of 1 a draw below
  // 30 opens the form, and from 2 on a draw below 10.
  if (asked <= 0) {
    unlock->AddLockRestAskCount(area);
    return;
  }
  const int chance = asked == 1 ? kLockRestOfferChanceFirst : kLockRestOfferChanceLater;
  if (engine::Random::Range(0, 100) < chance)
    StaffForms::OpenUIForm(StaffForms::kLockRestOfferForm, area);
}

const RestData::RestPosInfo* MakerStaffEntityLogic::restPosInfo() const {
  const RestLogic* rest = restLogic.get();
  // Checked on each call because the rest place or its list may have changed since the index was
  // taken. The pointer leads into that list, so use it at once and don't keep it.
  if (!rest || !rest->restData || restPosIndex < 0 ||
      restPosIndex >= static_cast<int>(rest->restData->listPosInfo.size()))
    return nullptr;
  return &rest->restData->listPosInfo[static_cast<size_t>(restPosIndex)];
}

void MakerStaffEntityLogic::FreeRestSeat() {
  // The seat is given back while restLogic still points to its owner. Without a rest place this
  // just resets the fields.
  if (restLogic) restLogic->LeaveRestPos(this);
  restLogic = nullptr;
  restPosIndex = -1;
}

// --- Looks ---

void MakerStaffEntityLogic::RefreshWorkerState(WorkerState state) {
  if (!entityData) return;
  MakerStaffEntityData& d = *entityData;
  // There is no early return for an unchanged state, so a repeated call applies the looks again.
  // OnShow relies on this, as fresh data already says Working.
  d.workerState = state;
  switch (state) {
    case WorkerState::Working:
      SetAni(aniType::walk, false);
      SetAni(aniType::sad, false);
      SetAni(aniType::sleep, !d.bHasItem);
      SetShown(d.gbSleepEffect, !d.bHasItem);
      SetShown(d.gbBelazyCd, d.beLazyInterval > 0.0f && !RestIsLock());
      ShowWorkingEffect(d.bHasItem);
      // In coffee mode the sphere is off during work and comes on for NeedCoffee. A staff member
      // in lazy mode alone keeps its sphere as it is.
      if (d.coffeeInterval > 0.0f) SetSphere(false);
      break;
    case WorkerState::NeedCoffee:
      SetAni(aniType::sleep, true);
      SetShown(d.gbSleepEffect, true);
      ShowWorkingEffect(false);
      SetSphere(true);
      break;
    case WorkerState::DrinkCoffee:
      SetAni(aniType::sleep, false);
      SetShown(d.gbSleepEffect, false);
      ShowWorkingEffect(false);
      break;
    case WorkerState::BeLazy:
      SetAni(aniType::sleep, false);
      // Set even when the staff will doze on the spot; SitDown clears it within the same GoLazy
      // call.
      SetAni(aniType::walk, true);
      SetShown(d.gbSleepEffect, false);
      SetShown(d.gbBelazyCd, false);
      ShowWorkingEffect(false);
      break;
    case WorkerState::StopBeLazy:
      // Adds the sad flag without clearing others. It stays on for the way back until Working
      // resets it.
      SetAni(aniType::sad, true);
      break;
  }
}

void MakerStaffEntityLogic::RefreshBuffAttr() {
  if (!entityData) return;
  PlayerDataMgr* data = PlayerDataMgr::Instance();
  if (!data) return;
  try {
    const ConfigPB::Buff& buff = data->BuffDataMgr().GetCurrActiveBuff(
        entityData->areaIndex, ConfigPB::BuffEffectWorkersDispose);
    // The table value is in milliseconds: 1500 becomes 1.5 seconds. A cooldown already running is
    // not changed; the new interval counts from the next make.
    entityData->makeInterval = static_cast<float>(buff.buffvalue()) * 0.001f;
  } catch (const DataTableError& e) {
    // On a table error the previous interval stays in use.
    engine::Log::Error("maker staff of area {}: no make interval: {}", entityData->areaIndex,
                       e.what());
  }
}

void MakerStaffEntityLogic::ShowWorkingEffect(bool isShow) {
  SetShown(workingEffect, isShow);
}

void MakerStaffEntityLogic::SetAni(aniType type, bool value) {
  if (animator) animator->SetBool(AniName(type), value);
}

void MakerStaffEntityLogic::SetSphere(bool enabled) {
  if (m_sphere && m_sphere->enabled() != enabled) m_sphere->SetEnabled(enabled);
}

void MakerStaffEntityLogic::OnBuffUpgrade(void*, const engine::GameEventArgs&) {
  // The event's area is not checked, because reading this staff member's own value again does no
  // harm when another area was upgraded.
  RefreshBuffAttr();
}

void MakerStaffEntityLogic::OnLockRest(void*, const engine::GameEventArgs& e) {
  // The cast relies on this handler being subscribed under LockRestEvent's id alone.
  if (!entityData || static_cast<const LockRestEvent&>(e).areaIndex != entityData->areaIndex)
    return;
  StopBelazy();
  // StopBelazy returns early for a staff member that is working, whose ring would stay visible.
  // The hiding comes last because returning to Working inside StopBelazy can show the ring again.
  SetShown(entityData->gbBelazyingTip, false);
  SetShown(entityData->gbBelazyCd, false);
}

}  // namespace game
