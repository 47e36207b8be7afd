/*
 * Runs a coffee machine: OnShow collects its scene points and buff values, then each update brews
 * at most one cup and hands out at most one. A brewed cup is counted at once but joins the counter
 * list only when its show completes and calls OnCoffeeShow. Cup records are pooled in m_cupRecords
 * and lent to the entity manager, so hiding the machine must cancel the shows still queued. The
 * player and the staff register through the Join and Leave methods, and HandOut picks between
 * them.
 */
#include "game/map/coffee/CoffeeMachineLogic.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/framework/EntityManager.h"
#include "engine/scene/Transform.h"
#include "game/map/EntityExtension.h"
#include "game/map/coffee/CoffeeGetTrigger.h"
#include "game/map/coffee/CoffeeLogic.h"
#include "game/map/workstations/WorkstationScene.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/PlayerDataBuffUpgradeEvent.h"
#include "game/procedure/GameEntry.h"
#include "game/staff/CarryCoffeeStaffEntityLogic.h"
#include "game/staff/StaffScene.h"

namespace game {

CoffeeMachineLogic::CoffeeMachineLogic() = default;

// The event subscription points at this object, so it must not outlive it, even when OnHide did
// not run.
CoffeeMachineLogic::~CoffeeMachineLogic() {
  Unsubscribe();
}

void CoffeeMachineLogic::OnShow(const std::any& userData) {
  MapEntityLogicBase::OnShow(userData);
  entityData = std::dynamic_pointer_cast<CoffeeMachineData>(m_entityData);
  if (!entityData) return;
  CoffeeMachineData& d = *entityData;
  d.createCoffeePosTs = WorkstationScene::Require(d, TransType::CoffeeCreatePos);
  const engine::Vector3 staffPos =
      WorkstationScene::Require(d, TransType::CoffeeStaffGetPos)->position();
  // Only the ground position is kept; the height is set to 0.
  d.craffStaffPos = engine::Vector3(staffPos.x, 0.0f, staffPos.z);
  engine::Transform* counter = WorkstationScene::Require(d, TransType::CoffeePlacePosParent);
  d.arrCoffeeAttachTs.clear();
  for (int i = 0; i < counter->childCount(); ++i)
    d.arrCoffeeAttachTs.push_back(counter->GetChild(i));
  d.listCreatedCoffeeLogic.clear();
  d.listCreatedCoffeeLogic.reserve(d.arrCoffeeAttachTs.size());
  d.currCoffeeCount = 0;
  d.createCoffeeCD = 0.0f;
  CoffeeGetTrigger::Attach(WorkstationScene::Require(d, TransType::PlayerGetItemTrigger), this);
  // Must follow the collecting of the counter slots, because the capacity is capped by their
  // number.
  RefreshBuffAttr();
  // The handler check keeps a second OnShow without a hide between from subscribing twice.
  if (GameEntry::Services().event && m_buffHandler == 0)
    m_buffHandler = GameEntry::Event().Subscribe(PlayerDataBuffUpgradeEvent::EventId, this,
                                                 &CoffeeMachineLogic::OnBuffUpgrade);
}

void CoffeeMachineLogic::OnHide(bool isShutdown, const std::any& userData) {
  Unsubscribe();
  CancelQueuedCups();
  MapEntityLogicBase::OnHide(isShutdown, userData);
}

// A queued cup borrows its record from m_cupRecords; cancelled here, no show outlives the
// records it borrows (the logic may be destroyed once parked).
void CoffeeMachineLogic::CancelQueuedCups() {
  if (!GameEntry::Services().entity) return;
  engine::EntityManager& entities = GameEntry::Entity();
  for (const std::shared_ptr<CoffeeData>& record : m_cupRecords)
    if (entities.IsLoadingEntity(record->Id())) entities.HideEntity(record->Id());
}

void CoffeeMachineLogic::Unsubscribe() {
  if (m_buffHandler == 0) return;
  if (GameEntry::Services().event)
    GameEntry::Event().Unsubscribe(PlayerDataBuffUpgradeEvent::EventId, m_buffHandler);
  m_buffHandler = 0;
}

void CoffeeMachineLogic::RefreshBuffAttr() {
  if (!entityData) return;
  CoffeeMachineData& d = *entityData;
  const int slots = static_cast<int>(d.arrCoffeeAttachTs.size());
  // With 5 slots and a capacity buff of 8 the limit is 5; with a buff of 3 it is 3.
  d.maxCoffeeCount =
      std::min(slots, StaffScene::BuffValue(AreaId(), ConfigPB::BuffEffectCoffeeCapacity, 0));
  // The yield buff is in milliseconds: 2500 becomes 2.5 seconds. A countdown already running keeps
  // its old length.
  d.createCoffeeInterval =
      static_cast<float>(StaffScene::BuffValue(AreaId(), ConfigPB::BuffEffectCoffeeYield, 0)) *
      0.001f;
}

void CoffeeMachineLogic::OnBuffUpgrade(void*, const engine::GameEventArgs&) {
  RefreshBuffAttr();
}

void CoffeeMachineLogic::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  MapEntityLogicBase::OnUpdate(elapseSeconds, realElapseSeconds);
  if (!entityData) return;
  Brew(elapseSeconds);
  HandOut();
}

void CoffeeMachineLogic::Brew(float elapseSeconds) {
  CoffeeMachineData& d = *entityData;
  // A full counter also freezes the countdown, so once a cup is taken the remaining time still has
  // to pass.
  if (d.currCoffeeCount >= d.maxCoffeeCount) return;
  if (d.createCoffeeCD > 0.0f) {
    d.createCoffeeCD -= elapseSeconds;
    return;
  }
  d.currCoffeeCount += 1;
  // Adding instead of assigning carries the overshoot over: a countdown that ended at -0.01 with
  // an interval of 2 restarts at 1.99, so frame length does not slow the cadence.
  d.createCoffeeCD += d.createCoffeeInterval;
  ShowCup();
}

void CoffeeMachineLogic::ShowCup() {
  CoffeeMachineData& d = *entityData;
  const std::string& asset = CupAsset();
  if (asset.empty() || !GameEntry::Services().entity) return;
  const int id = EntityExtension::GenerateSerialId();
  std::shared_ptr<CoffeeData> cup = TakeCupRecord(id, asset);
  const engine::Vector3 start =
      d.createCoffeePosTs ? d.createCoffeePosTs->position() : transform()->position();
  cup->Position(start);
  cup->startPos = start;
  // The count already includes this cup, so the third cup gets slot index 2.
  const int slot = d.currCoffeeCount - 1;
  if (slot >= 0 && slot < static_cast<int>(d.arrCoffeeAttachTs.size()))
    cup->attachTransForm = d.arrCoffeeAttachTs[slot].get();
  cup->allFlytime = CoffeeData::kFirstFlyTime;
  // The show may complete after this machine is gone, so the callback holds a checked reference,
  // not a bare pointer.
  engine::ObjectRef<CoffeeMachineLogic> self(this);
  cup->OnCoffeeShow = [self](CoffeeLogic* shown) {
    if (self) self->OnCoffeeShow(shown);
  };
  // Lent, not shared: the record stays in m_cupRecords while the show is queued.
  EntityData* lent = cup.get();
  GameEntry::Entity().ShowEntity<CoffeeLogic>(id, asset, StaffScene::kGroup, 0, std::any(lent));
}

const std::string& CoffeeMachineLogic::CupAsset() {
  // The result is kept even when it is empty, so a lookup that finds nothing is not repeated for
  // the same area.
  if (m_cupAssetArea != AreaId()) {
    m_cupAsset = StaffScene::AreaAsset(
        AreaId(), [](const ConfigPB::AreaInfo& a) { return a.coffeepath(); }, "coffee cup");
    m_cupAssetArea = AreaId();
  }
  return m_cupAsset;
}

std::shared_ptr<CoffeeData> CoffeeMachineLogic::TakeCupRecord(int entityId,
                                                              const std::string& asset) {
  const engine::EntityManager& entities = GameEntry::Entity();
  for (const std::shared_ptr<CoffeeData>& record : m_cupRecords) {
    // A use count of 1 means only the pool owns the record. A queued show borrows it without
    // raising that count, hence the loading check. The asset must match because Reuse leaves the
    // asset path as it was.
    if (record.use_count() == 1 && !entities.IsLoadingEntity(record->Id()) &&
        record->AssetPath() == asset) {
      record->Reuse(entityId);
      return record;
    }
  }
  m_cupRecords.push_back(std::make_shared<CoffeeData>(entityId, asset));
  return m_cupRecords.back();
}

void CoffeeMachineLogic::OnCoffeeShow(CoffeeLogic* cup) {
  if (entityData && cup) entityData->listCreatedCoffeeLogic.push_back(cup);
}

void CoffeeMachineLogic::HandOut() {
  CoffeeMachineData& d = *entityData;
  // Cups hidden elsewhere (a shutdown) leave the counter list.
  std::erase_if(d.listCreatedCoffeeLogic, [](const auto& cup) { return !cup; });
  if (d.listCreatedCoffeeLogic.empty()) return;
  PlayerEntityLogic* player = d.bHasPlayer ? d.playerEntityLogic.get() : nullptr;
  CarryCoffeeStaffEntityLogic* staff = d.bHasStaff ? d.carryStaffEntityLogic.get() : nullptr;
  // Standing at the machine is not enough; whoever waits must also be able to take another cup.
  const bool playerCan = player && player->CheckAddCoffee();
  const bool staffCan = staff && staff->CheckAddCoffee();
  if (!playerCan && !staffCan) return;
  // The player goes first whenever able, except that a single cup wanted by both is drawn for: 0.7
  // gives it to the player, 0.5 to the staff.
  bool toPlayer = playerCan;
  if (playerCan && staffCan && d.listCreatedCoffeeLogic.size() == 1)
    toPlayer = engine::Random::value() > kPlayerDrawThreshold;
  // Copied out before pop_back removes the list's reference. With every brewed cup shown, taking
  // the newest frees the highest used slot, which is the one the next cup is given.
  CoffeeLogic* cup = d.listCreatedCoffeeLogic.back();
  d.listCreatedCoffeeLogic.pop_back();
  d.currCoffeeCount -= 1;
  if (toPlayer)
    player->AddCoffee(cup);
  else
    staff->AddCoffee(cup);
}

void CoffeeMachineLogic::JoinPlayerGetCoffee(PlayerEntityLogic* player) {
  if (!entityData) return;
  // Joining with null works like leaving, and a later player replaces the earlier one.
  entityData->bHasPlayer = player != nullptr;
  entityData->playerEntityLogic = player;
}

void CoffeeMachineLogic::LeavePlayerGetCoffee() {
  if (!entityData) return;
  entityData->bHasPlayer = false;
  entityData->playerEntityLogic = nullptr;
}

// There is a single staff place: a new arrival takes it over, and leaving clears it whoever holds
// it.
void CoffeeMachineLogic::JoinStaffGetCoffee(CarryCoffeeStaffEntityLogic* staff) {
  if (!entityData) return;
  entityData->bHasStaff = staff != nullptr;
  entityData->carryStaffEntityLogic = staff;
}

void CoffeeMachineLogic::LeaveStaffGetCoffee() {
  if (!entityData) return;
  entityData->bHasStaff = false;
  entityData->carryStaffEntityLogic = nullptr;
}

// Counts only cups that have been shown and still exist, so it can be lower than currCoffeeCount
// while a show is queued.
int CoffeeMachineLogic::GetCoffeeCount() const {
  if (!entityData) return 0;
  int n = 0;
  for (const auto& cup : entityData->listCreatedCoffeeLogic)
    if (cup) ++n;
  return n;
}

engine::Vector3 CoffeeMachineLogic::GetStaffPos() const {
  return entityData ? entityData->craffStaffPos : engine::Vector3(0.0f);
}

}  // namespace game
