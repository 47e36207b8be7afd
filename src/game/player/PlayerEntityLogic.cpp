/*
 * Runs the player character around one shared record, m_data, which OnShow takes first.
 * RefreshBuffAttr loads the capacity and stack rows for the current area, and the collecting code
 * reads them. Each frame OnUpdate copies the position into the record, works out which areas are
 * in view and moves the carried stack; a new area empties that stack and the coffee plate. Trigger
 * volumes drive the rest: entering joins stations and serves coffee, staying drops items one at a
 * time, leaving repacks the stack. A one-second routine repacks it when nothing has been added or
 * dropped lately.
 */
#include "game/player/PlayerEntityLogic.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/Routines.h"
#include "engine/framework/SceneManager.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTBuff.h"
#include "game/datatable/DTItem.h"
#include "game/datatable/DTItemStack.h"
#include "game/datatable/DTPlayer.h"
#include "game/device/Native.h"
#include "game/map/AreaRangeMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/MapEntityRoot.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/player/IPlayerCoffeeCup.h"
#include "game/player/IPlayerCoffeeDrinker.h"
#include "game/player/IPlayerGetCoffeeStation.h"
#include "game/player/IPlayerGetOutStation.h"
#include "game/player/IPlayerGuideMoneyPile.h"
#include "game/player/IPlayerPutItemReceiver.h"
#include "game/player/MapItemRendererMgr.h"
#include "game/player/PlayerAreaLocator.h"
#include "game/player/PlayerEntityGetCoffeeEvent.h"
#include "game/player/PlayerEntityGiveCoffeeEvent.h"
#include "game/player/PlayerEntityOnShowEvent.h"
#include "game/player/PlayerEntityRefreshPosEvent.h"
#include "game/player/PlayerEntityStartMoveEvent.h"
#include "game/player/PlayerEntityStopMoveEvent.h"
#include "game/player/PlayerEntityViewAreaRefreshEvent.h"
#include "game/player/PlayerMark.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataBuffUpgradeEvent.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

// Input no longer than this counts as zero, which keeps RefreshMoveDir from dividing by a length
// near 0.
constexpr float kMinDirLength = 0.00001f;
constexpr float kMoneyRelativeX = -0.5f;
constexpr float kMoneyRelativeY = 0.5f;
constexpr float kFirstColumnFactor = -0.9f;
constexpr float kCarryAnchorX = 0.4f;
// Walking stays in the ground plane, and collisions cannot turn the body; the yaw is written
// through the transform instead.
constexpr uint32_t kWalkConstraints = engine::kFreezePositionY | engine::kFreezeRotation;

// Element `index` of an item's Size; a row without it is a content fault, reported once per
// call and read as 0 so that the stack still works.
float SizeAt(const ConfigPB::Item& item, int index) {
  if (index < item.size_size()) return item.size(index);
  engine::Log::Error("Item row of area {0} type {1} has no Size[{2}]", item.areaid(),
                     static_cast<int>(item.itemtype()), index);
  return 0.0f;
}

// Turns a table speed into seconds per unit, so 20 becomes 0.05. Zero or a negative speed is
// logged and read as 1, which avoids a division by zero and a negative flight time.
float FlyFactor(const DTPlayer& table, DTPlayer::DTPlayerValueKey key) {
  const int speed = table.GetInt(key);
  if (speed > 0) return 1.0f / static_cast<float>(speed);
  engine::Log::Error("Player table value {0} must be positive, got {1}", DTPlayer::KeyName(key),
                     speed);
  return 1.0f;
}

// Depth-first search that tests the object before its children, so the first match in hierarchy
// order wins.
engine::GameObject* FindByName(engine::GameObject& object, std::string_view name) {
  if (object.name() == name) return &object;
  for (int i = 0; i < object.childCount(); ++i)
    if (engine::GameObject* found = FindByName(*object.GetChild(i), name)) return found;
  return nullptr;
}

engine::GameObject* FindInScene(engine::Scene* scene, std::string_view name) {
  if (!scene) return nullptr;
  for (int i = 0; i < scene->rootCount(); ++i)
    if (engine::GameObject* found = FindByName(*scene->GetRoot(i), name)) return found;
  return nullptr;
}

// Looks for the part on the collider's own object only, not on its parents or children. Null means
// that the volume does not play this role.
template <typename T>
T* VolumePart(engine::Collider* other) {
  if (!other || !other->gameObject()) return nullptr;
  return other->gameObject()->GetComponent<T>();
}

void SetLocalX(engine::Transform* transform, float x) {
  if (!transform) return;
  engine::Vector3 local = transform->localPosition();
  local.x = x;
  transform->SetLocalPosition(local);
}

}  // namespace

PlayerEntityLogic::PlayerEntityLogic() = default;

PlayerEntityLogic::~PlayerEntityLogic() {
  // OnHide clears m_subscribed, so this runs only when the object dies while still shown. The
  // services are tested because they may already be gone at that point.
  if (m_subscribed && GameEntry::Services().event)
    GameEntry::Event().Unsubscribe(PlayerDataBuffUpgradeEvent::EventId, this,
                                   &PlayerEntityLogic::OnBuffUpgrade);
  if (GameEntry::Services().routines) GameEntry::Routines().StopAll(this);
  // The query captures this, so it must be replaced before the object goes away.
  if (m_viewQuerySet && MapItemRendererMgr::Instance())
    MapItemRendererMgr::Instance()->SetViewAreaQuery({});
}

void PlayerEntityLogic::OnShow(const std::any& userData) {
  EntityLogic::OnShow(userData);
  // The steps below write into m_data, so nothing may run before the record is accepted.
  if (!TakeEntityData()) return;

  playerMark = GetComponentInChildren<PlayerMark>(true);
  // On a first show, returning here leaves entityItemsRenderer null, and OnUpdate then does
  // nothing beyond the base update.
  if (!playerMark) {
    engine::Log::Error("Player entity '{0}' has no PlayerMark", EntityAssetName());
    return;
  }
  CollectPlateCups();
  CreateStack();
  cachedRigidbody = GetComponent<engine::Rigidbody>();
  Animator = gameObject()->childCount() > 0
                 ? gameObject()->GetChild(0)->GetComponent<engine::Animator>()
                 : nullptr;
  ReadPlayerTable();
  PrepareGuideAgent();

  // Raised before the area is chosen and the character is placed, so listeners must not rely on
  // CurrAreaIndex or the position yet.
  auto* shown = PlayerEntityOnShowEvent::Create();
  shown->playerEntityLogic = this;
  GameEntry::Event().FireNow(this, shown);

  GameEntry::Routines().Start(this, RepackRoutine());
  GameEntry::Event().Subscribe(PlayerDataBuffUpgradeEvent::EventId, this,
                               &PlayerEntityLogic::OnBuffUpgrade);
  m_subscribed = true;
  if (MapItemRendererMgr* renderers = MapItemRendererMgr::Instance()) {
    // An index outside the view flags counts as not in view, which also covers a missing area
    // table.
    renderers->SetViewAreaQuery([this](int area) {
      return m_data && area >= 0 && area < static_cast<int>(m_data->CurrViewArea.size()) &&
             m_data->CurrViewArea[area];
    });
    m_viewQuerySet = true;
  }

  const PlayerDataMgr* playerData = PlayerDataMgr::Instance();
  const int area = playerData ? playerData->PosUnlockDataMgr().GetUserMaxUnlockArea() : 0;
  // The area must be set before PlaceAtBornPosition, which uses it to pick the spot and, through
  // RefreshBuffAttr, the upgrade rows. The renderer holds its own copy, and the two have to stay
  // equal.
  m_data->CurrAreaIndex = area;
  entityItemsRenderer->areaIndex = area;
  PlaceAtBornPosition();
  if (MapEntityMgr* map = MapEntityMgr::Instance()) map->CheckOpenDoors_Unlock(area);
  GameEntry::Routines().Start(this, RemoveSplashRoutine());
}

void PlayerEntityLogic::OnHide(bool isShutdown, const std::any& userData) {
  if (m_subscribed) {
    GameEntry::Event().Unsubscribe(PlayerDataBuffUpgradeEvent::EventId, this,
                                   &PlayerEntityLogic::OnBuffUpgrade);
    m_subscribed = false;
  }
  // Ends the repack and splash routines, which would otherwise go on using this object while it is
  // hidden.
  GameEntry::Routines().StopAll(this);
  if (m_viewQuerySet && MapItemRendererMgr::Instance())
    MapItemRendererMgr::Instance()->SetViewAreaQuery({});
  m_viewQuerySet = false;
  EntityLogic::OnHide(isShutdown, userData);
}

bool PlayerEntityLogic::TakeEntityData() {
  // The base has already named and placed the object, or logged a missing record.
  m_data = std::dynamic_pointer_cast<PlayerEntityData>(m_EntityData);
  // The cast fails both for a missing record and for one of another type; only the second case is
  // logged here.
  if (!m_data) {
    if (m_EntityData) engine::Log::Error("Player entity {0} was shown without player data", Id());
    return false;
  }
  const DTAreaInfo* areas = DTAreaInfo::Instance();
  // Starting with no area in view makes the first RefreshViewArea inside a gap find a change and
  // raise its event. An empty list never changes, so without the area table no area switch takes
  // place.
  m_data->CurrViewArea.assign(areas ? static_cast<size_t>(areas->BigAreaCount()) : 0, false);
  return true;
}

void PlayerEntityLogic::CollectPlateCups() {
  m_data->tsCoffeePlate = playerMark->tsCoffeePlate;
  // Cleared first so that showing the character again does not list the cup places twice.
  m_data->arrCoffeeAttachTs.clear();
  if (!m_data->tsCoffeePlate) return;
  // The plate stays hidden until AddCoffee puts the first cup on it. Child order is cup order: the
  // cup at index n sits on child n.
  m_data->tsCoffeePlate->gameObject()->SetActive(false);
  for (int i = 0; i < m_data->tsCoffeePlate->childCount(); ++i)
    m_data->arrCoffeeAttachTs.push_back(m_data->tsCoffeePlate->GetChild(i));
}

void PlayerEntityLogic::CreateStack() {
  // Area 0 is only a starting value; OnShow sets the real area once it is known.
  entityItemsRenderer = std::make_unique<EntityItemsRenderer>(0);
  entityItemsRenderer->bFixedDir = false;  // the stack turns with the character
  entityItemsRenderer->attachTransform = playerMark->tsItemAttach;
  m_data->tsItemRendererAttach = playerMark->tsItemAttach;
}

void PlayerEntityLogic::ReadPlayerTable() {
  const DTPlayer* table = DTPlayer::Instance();
  if (!table) {
    engine::Log::Error("Player entity shown before the player table was loaded");
    return;
  }
  using Key = DTPlayer::DTPlayerValueKey;
  // Milliseconds to seconds: 50 in the table gives 0.05.
  m_data->PutItemInterval = static_cast<float>(table->GetInt(Key::PlayerGiveItemSpeed)) * 0.001f;
  m_data->norItemFlySpeed = FlyFactor(*table, Key::NorItemToPlayerFlySpeed);
  m_data->advItemFlySpeed = FlyFactor(*table, Key::AdvItemToPlayerFlySpeed);
  m_data->moneyItemFlySpeed = FlyFactor(*table, Key::MoneyToPlayerFlySpeed);
}

void PlayerEntityLogic::PrepareGuideAgent() {
  auto* agent = GetComponent<engine::NavMeshAgent>();
  if (!agent) return;
  // A speed of 0 means that the player table gave none, so the agent keeps the speed it was set up
  // with.
  if (m_data->MoveSpeed > 0.0f) agent->SetSpeed(m_data->MoveSpeed);
  agent->SetEnabled(false);
}

void PlayerEntityLogic::PlaceAtBornPosition() {
  const MapEntityRoot* root = MapEntityRoot::Instance();
  const int area = m_data->CurrAreaIndex;
  // Both the index and the entry are checked, because the list may be shorter than the area count
  // or hold an empty slot.
  if (root && area >= 0 && area < static_cast<int>(root->bornPosition.size()) &&
      root->bornPosition[area]) {
    RefreshPos(root->bornPosition[area]->position());
    return;
  }
  engine::Log::Warning("No born position for area {0}; the player stays where it is", area);
  // RefreshPos loads the upgrade values as part of placing the character; this path skips it and
  // has to load them itself.
  RefreshBuffAttr();
}

engine::Routine PlayerEntityLogic::RemoveSplashRoutine() {
  co_await engine::WaitSeconds{kSplashDelay};
  engine::SceneManager& scenes = GameEntry::Scene();
  // The splash may sit in any of three scenes, searched in this order, and only the first match is
  // destroyed. Finding none is not an error.
  engine::GameObject* splash = FindInScene(&scenes.PersistentScene(), kSplashObjectName);
  if (!splash) splash = FindInScene(scenes.GetActiveScene(), kSplashObjectName);
  if (!splash) splash = FindInScene(gameObject()->scene(), kSplashObjectName);
  if (splash) engine::Scene::Destroy(splash);
}

engine::Routine PlayerEntityLogic::RepackRoutine() {
  while (true) {
    co_await engine::WaitSeconds{1.0f};
    if (!m_data) continue;
    // The flag makes a repack wait for a quiet spell. If an item clears it 0.4 s into a cycle, the
    // next tick only sets it again and the one after repacks, 1.6 s after the item. While nothing
    // clears it, the stack is repacked once a second.
    if (m_data->bCanResetItemFurrthestPosCd)
      ResetItemFurrthestPos();
    else
      m_data->bCanResetItemFurrthestPosCd = true;
  }
}

void PlayerEntityLogic::OnBuffUpgrade(void* /*sender*/, const PlayerDataBuffUpgradeEvent& /*e*/) {
  RefreshBuffAttr();
}

// --- Per frame ---

void PlayerEntityLogic::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  EntityLogic::OnUpdate(elapseSeconds, realElapseSeconds);
  if (!m_data || !entityItemsRenderer) return;
  if (InGuide) FollowTransformFacing();
  // Runs on below zero while nothing is collected. That is harmless to the pace, since AddGoods
  // overwrites the value instead of adding to it.
  m_data->CollectItemCD -= elapseSeconds;
  m_data->Position(transform()->position());
  // Uses the position stored just above, and may empty the stack through ChangeArea before the
  // stack is moved.
  RefreshViewArea(m_data->Position().x);
  entityItemsRenderer->RefreshDirAndAngle(m_data->CurrDir, m_data->Rot);
  entityItemsRenderer->OnUpdate(elapseSeconds, realElapseSeconds);
  RefreshHeaderItemCount();
}

void PlayerEntityLogic::FollowTransformFacing() {
  // Same convention as RefreshMoveDir, read back from the transform: a yaw of 90 degrees gives
  // CurrDir (1, 0) and Rot.y of minus half pi.
  const float psi = glm::radians(transform()->eulerAngles().y);
  m_data->Rot = engine::Vector3(0.0f, -psi, 0.0f);
  m_data->CurrDir = engine::Vector2(std::sin(psi), std::cos(psi));
}

void PlayerEntityLogic::RefreshViewArea(float x) {
  const AreaRangeMark* marks = AreaRangeMark::Instance();
  if (!marks) return;
  m_markXs.clear();
  for (const engine::Transform* mark : marks->listAreaTransPosXMark)
    m_markXs.push_back(mark ? mark->position().x : 0.0f);
  const PlayerAreaLocator::Result where = PlayerAreaLocator::Locate(m_markXs, x);
  // Outside every gap (beyond the marks or exactly on one) the character keeps its area and
  // view: area -1 has no table rows and no renderers.
  if (where.area < 0) return;

  // Change is judged by the view flags, not by the area. Going from area 0 into the border gap
  // sets view[1] and raises the event with the area still 0; the next gap clears view[0] and
  // switches to area 1. Going back, the same mark switches to 0 again, because a border gap
  // belongs to its lower area.
  bool changed = false;
  std::vector<bool>& view = m_data->CurrViewArea;
  for (size_t j = 0; j < view.size(); ++j) {
    const bool inView = where.InView(static_cast<int>(j));
    if (view[j] != inView) {
      view[j] = inView;
      changed = true;
    }
  }
  if (!changed) return;
  // Done before the event is raised, so listeners get the new index and the new area's upgrade
  // values.
  if (where.area != m_data->CurrAreaIndex) ChangeArea(where.area);
  auto* e = PlayerEntityViewAreaRefreshEvent::Create();
  e->areaIndex = m_data->CurrAreaIndex;
  GameEntry::Event().FireNow(this, e);
}

void PlayerEntityLogic::ChangeArea(int area) {
  // Nothing carried survives a change of area. The index has to be stored before RefreshBuffAttr,
  // which loads the rows by it, and the stack is emptied before it takes the new index.
  m_data->CurrAreaIndex = area;
  entityItemsRenderer->ClearItemTypeStackRenderData();
  entityItemsRenderer->areaIndex = area;
  RefreshHeaderItemCount();
  ClearCoffee();
  RefreshBuffAttr();
  // With the lists now empty, this just returns the packing position to its start.
  ResetItemFurrthestPos();
  // ClearCoffee does not touch the pose, so the carrying animation is ended here.
  SetAnimatorBool("BCarry", false);
}

// --- Movement ---

void PlayerEntityLogic::RefreshMoveDir(engine::Vector2 dir, bool bForceRefreshDir) {
  if (!m_data) return;
  // Normalising makes the walking speed independent of how far the stick is pushed.
  const float length = glm::length(dir);
  dir = length <= kMinDirLength ? engine::Vector2(0.0f) : dir / length;
  // Raised only on the change from standing to moving, and before BMoving is set, so listeners
  // still read false.
  if (!m_data->BMoving) GameEntry::Event().FireNow(this, PlayerEntityStartMoveEvent::Create());
  m_data->BMoving = true;
  m_data->CurrDir = dir;
  // The angle is measured from world z towards world x, so (0, 1) is 0 and (1, 0) is 90 degrees.
  // The stack takes the negated angle in radians, the transform the plain one in degrees.
  const float yaw = std::atan2(dir.x, dir.y);
  m_data->Rot = engine::Vector3(0.0f, -yaw, 0.0f);

  // In a guide only the record is updated, and the transform turns only on request; animation and
  // velocity are left alone.
  if (InGuide) {
    if (bForceRefreshDir)
      transform()->SetEulerAngles(engine::Vector3(0.0f, glm::degrees(yaw), 0.0f));
    return;
  }
  SetAnimatorBool("BMoving", true);
  transform()->SetEulerAngles(engine::Vector3(0.0f, glm::degrees(yaw), 0.0f));
  if (cachedRigidbody) {
    // StopMove leaves the body fully frozen, so the constraints must be loosened for the velocity
    // to have any effect.
    cachedRigidbody->SetConstraints(kWalkConstraints);
    cachedRigidbody->SetVelocity(
        engine::Vector3(dir.x * m_data->MoveSpeed, 0.0f, dir.y * m_data->MoveSpeed));
  }
}

void PlayerEntityLogic::StopMove(bool bForce) {
  if (!m_data) return;
  // Raised on each call, even when the character already stands, and before BMoving is cleared.
  GameEntry::Event().FireNow(this, PlayerEntityStopMoveEvent::Create());
  m_data->BMoving = false;
  if (InGuide && !bForce) return;
  SetAnimatorBool("BMoving", false);
  if (cachedRigidbody) {
    cachedRigidbody->SetVelocity(engine::Vector3(0.0f));
    // Fully freezing the body keeps collisions from pushing a standing character away.
    cachedRigidbody->SetConstraints(engine::kFreezeAll);
  }
}

void PlayerEntityLogic::RefreshPos(const engine::Vector3& pos) {
  // A guide owns the position, so a placement request during one is dropped without an event.
  if (!m_data || InGuide) return;
  const engine::Vector3 ground(pos.x, 0.0f, pos.z);
  transform()->SetPosition(ground);
  // Stored at once so that listeners of the event read the new place. The areas in view follow on
  // the next OnUpdate.
  m_data->Position(ground);
  RefreshBuffAttr();
  auto* e = PlayerEntityRefreshPosEvent::Create();
  e->pos = ground;
  GameEntry::Event().FireNow(this, e);
}

void PlayerEntityLogic::SetAnimatorBool(const char* name, bool value) {
  if (Animator) Animator->SetBool(name, value);
}

// --- Upgrade values ---

void PlayerEntityLogic::RefreshBuffAttr() {
  const PlayerDataMgr* playerData = PlayerDataMgr::Instance();
  if (!m_data || !playerData || m_data->CurrAreaIndex < 0) return;
  const BuffDataMgr& buffs = playerData->BuffDataMgr();
  const int area = m_data->CurrAreaIndex;
  // The cup limit is read for area 1 only; elsewhere the last value stays.
  if (area == 1)
    m_data->MaxCarryCoffeeCount =
        buffs.GetCurrActiveBuff(1, ConfigPB::BuffEffectLeadingCoffee).buffvalue();
  // Order matters: the level of the capacity upgrade selects the stack layout row. Both pointers
  // refer to table rows and must be loaded again when the area or an upgrade changes.
  m_data->capacityBuffCfg = &buffs.GetCurrActiveBuff(area, ConfigPB::BuffEffectLeadingCapacity);
  m_data->ItemStackCfg =
      &DTItemStack::Instance()->GetItemStack(area, m_data->capacityBuffCfg->bufflevel());
  if (entityItemsRenderer) {
    // As many items as the capacity holds of the type that takes the least space.
    const int space =
        std::max(1, std::min(m_data->ItemStackCfg->norspace(), m_data->ItemStackCfg->advspace()));
    entityItemsRenderer->ReserveItems(m_data->capacityBuffCfg->buffvalue() / space);
  }
  m_data->CollectItemInterval =
      static_cast<float>(
          buffs.GetCurrActiveBuff(area, ConfigPB::BuffEffectLeadingCollect).buffvalue()) *
      0.001f;
}

// --- Collecting ---

bool PlayerEntityLogic::CheckAddItemRenderData(ConfigPB::ItemType itemType) const {
  // Collecting needs both an expired cooldown and free space. Money never starts the cooldown,
  // since only AddGoods sets it.
  if (!m_data || m_data->CollectItemCD > 0.0f) return false;
  return CheckMax(itemType);
}

bool PlayerEntityLogic::CheckMax(ConfigPB::ItemType /*itemType*/) const {
  // Missing rows read as full, so nothing is collected before RefreshBuffAttr has run. AddGoods
  // relies on this, as it uses the layout row without a check of its own.
  if (!m_data || !entityItemsRenderer || !m_data->capacityBuffCfg || !m_data->ItemStackCfg)
    return false;
  const int used =
      entityItemsRenderer->GetItemRenderCount(ConfigPB::AdvItem) *
          m_data->ItemStackCfg->advspace() +
      entityItemsRenderer->GetItemRenderCount(ConfigPB::NorItem) * m_data->ItemStackCfg->norspace();
  // Tests for any space left, not for enough: with capacity 10 and 9 used, an item of space 2 is
  // still accepted and brings the total to 11.
  return used < m_data->capacityBuffCfg->buffvalue();
}

void PlayerEntityLogic::AddItemRenderData(AreaItemRenderData* record, int moneyValue) {
  if (!record || !m_data || !entityItemsRenderer) return;
  // Pushed first because AddGoods counts the new record when it picks the side and tests for a
  // full stack.
  entityItemsRenderer->PushItemRenderData(record);
  record->startFlyPosRot = record->currPosRot;
  record->flyTime = 0.0f;
  record->state = AreaItemRenderData::State::Flying;
  const ConfigPB::Item& item = DTItem::Instance()->GetItem(m_data->CurrAreaIndex, record->itemType);
  if (record->itemType == ConfigPB::Money)
    AddMoney(*record, moneyValue);
  else
    AddGoods(*record, item);
  // Puts off the periodic repack while items keep arriving.
  m_data->bCanResetItemFurrthestPosCd = false;
  RefreshHeaderItemCount();
  RefreshCoffeeAndItemAttach();
}

void PlayerEntityLogic::AddMoney(AreaItemRenderData& record, int moneyValue) {
  record.relativePos.x = kMoneyRelativeX;
  record.relativePos.y = kMoneyRelativeY;
  // Notes are not stacked: the record is flagged for removal when its flight ends, and the gold is
  // credited below at once, without waiting for that.
  record.bFlyEndDel = true;
  const engine::Vector3 anchor = m_data->tsItemRendererAttach
                                     ? m_data->tsItemRendererAttach->position()
                                     : engine::Vector3(0.0f);
  // Distance times seconds per unit: 4 units at 0.1 take 0.4 s.
  record.flyAllTime = glm::distance(record.currPosRot.pos, anchor) * m_data->moneyItemFlySpeed;
  record.currPosRot.scale = 1.0f;
  AddOverflowMoney(moneyValue);
}

void PlayerEntityLogic::AddGoods(AreaItemRenderData& record, const ConfigPB::Item& item) {
  const bool normal = record.itemType == ConfigPB::NorItem;
  const int space = normal ? m_data->ItemStackCfg->norspace() : m_data->ItemStackCfg->advspace();
  const float secondsPerUnit = normal ? m_data->norItemFlySpeed : m_data->advItemFlySpeed;
  m_data->CollectItemCD = m_data->CollectItemInterval;
  // Must come before the flight time, which needs the height assigned here.
  PlaceInColumn(record, space, item);
  // The count includes this record, so the first item of a type is odd and the following ones
  // alternate.
  const bool odd = entityItemsRenderer->GetItemRenderCount(record.itemType) % 2 == 1;
  record.relativePos.z = odd ? rotRight : rotLight;
  const float anchorY =
      m_data->tsItemRendererAttach ? m_data->tsItemRendererAttach->position().y : 0.0f;
  // Only the height difference counts. A target at 1.0 over an anchor at 1.5, reached from 0.5, is
  // 2 units away; at 0.05 s per unit that is 0.1 s.
  record.flyAllTime =
      secondsPerUnit * std::abs(record.relativePos.y + anchorY - record.currPosRot.pos.y);
  CheckShowCapacityMax(record.itemType);
  PlayItemFeedback();
}

void PlayerEntityLogic::PlaceInColumn(AreaItemRenderData& record, int space,
                                      const ConfigPB::Item& item) {
  // Opens a new column when the item does not fit. With normax 5 and space 2 the remainder goes 5,
  // 3, 1, so a column takes two items and the third starts the next one.
  if (m_data->CurrRowSpaceRemaining - space < 0) {
    const float length = SizeAt(item, 0);
    m_data->CurrRowSpaceRemaining = m_data->ItemStackCfg ? m_data->ItemStackCfg->normax() : 0;
    m_data->CurrRowHeight = PlayerEntityData::CurrRowHeight_default;
    // Exactly 0 marks an empty layout, as set by ResetItemFurrthestPos. With length 0.5 the
    // columns stand at 0.05, 0.55, 1.05.
    m_data->CurrLength = m_data->CurrLength == 0.0f ? kFirstColumnFactor * length + length
                                                    : m_data->CurrLength + length;
  }
  // The height grows before it is used: starting at -0.27 with item height 0.2, the items lie at
  // -0.07, 0.13 and so on.
  m_data->CurrRowHeight += SizeAt(item, 2);
  m_data->CurrRowSpaceRemaining -= space;
  record.relativePos.x = m_data->CurrLength;
  record.relativePos.y = m_data->CurrRowHeight;
}

void PlayerEntityLogic::ResetItemFurrthestPos() {
  if (!m_data || !entityItemsRenderer) return;
  // No space left makes the first item placed open a column. The loop then lays out the normal
  // items followed by the advanced ones, closing gaps left by dropped items.
  m_data->CurrRowSpaceRemaining = 0;
  m_data->CurrRowHeight = PlayerEntityData::CurrRowHeight_default;
  m_data->CurrLength = 0.0f;
  if (!m_data->ItemStackCfg || m_data->CurrAreaIndex < 0) return;
  for (const ConfigPB::ItemType type : {ConfigPB::NorItem, ConfigPB::AdvItem}) {
    EntityItemsRenderer::ItemList& list = entityItemsRenderer->GetItemRenderData(type);
    if (list.empty()) continue;
    const ConfigPB::Item& item = DTItem::Instance()->GetItem(m_data->CurrAreaIndex, type);
    const int space = type == ConfigPB::NorItem ? m_data->ItemStackCfg->norspace()
                                                : m_data->ItemStackCfg->advspace();
    for (AreaItemRenderData* record : list) {
      PlaceInColumn(*record, space, item);
      record->state = AreaItemRenderData::State::Flying;
    }
  }
}

void PlayerEntityLogic::AddOverflowMoney(int value) {
  if (PlayerDataMgr* playerData = PlayerDataMgr::Instance())
    playerData->NormalDataMgr().AddGold(value);
  else
    engine::Log::Error("Gold {0} for the player arrived before the player data was loaded", value);
}

AreaItemRenderData* PlayerEntityLogic::PopAreaItemRenderData(ConfigPB::ItemType itemType) {
  // Null means that none of this type is carried. The packing position is not moved back, so new
  // items go on from the furthest place until the next repack.
  if (!entityItemsRenderer || entityItemsRenderer->GetItemRenderCount(itemType) == 0)
    return nullptr;
  AreaItemRenderData* record = entityItemsRenderer->PopItemRenderData(itemType, true);
  RefreshHeaderItemCount();
  return record;
}

void PlayerEntityLogic::RefreshHeaderItemCount() {
  if (!m_data) return;
  m_data->HeaderItemCount =
      GetItemRenderDataCount(ConfigPB::NorItem) + GetItemRenderDataCount(ConfigPB::AdvItem);
}

int PlayerEntityLogic::GetItemRenderDataCount(ConfigPB::ItemType itemType) const {
  return entityItemsRenderer ? entityItemsRenderer->GetItemRenderCount(itemType) : 0;
}

void PlayerEntityLogic::PlayItemFeedback() {
  Native::Vibrate_PlaySound_interval(kItemSoundId, kFeedbackInterval, kVibrateSeconds);
}

// --- Dropping ---

void PlayerEntityLogic::PutItemStep(IPlayerPutItemReceiver& receiver, float deltaTime) {
  // Items are dropped only while the character stands still.
  if (!m_data || m_data->BMoving) return;
  m_data->bCanResetItemFurrthestPosCd = false;
  // The timer falls only from zero or above, so it never lies more than one step below zero and a
  // long wait cannot cause a burst of drops.
  if (m_data->PutItemCD >= 0.0f) {
    m_data->PutItemCD -= deltaTime;
    return;
  }
  const ConfigPB::ItemType type = receiver.PlayerPutItemType();
  if (GetItemRenderDataCount(type) == 0) return;
  // Adding instead of assigning carries the overrun into the next wait. With steps of 0.02 and an
  // interval of 0.05, a timer at -0.02 goes to 0.03, then 0.01 and -0.01, and the third step drops
  // again.
  m_data->PutItemCD += m_data->PutItemInterval;
  receiver.PushPlayerItem(PopAreaItemRenderData(type));
  RefreshCoffeeAndItemAttach();
  PlayItemFeedback();
}

// --- Coffee ---

bool PlayerEntityLogic::CheckAddCoffee() const {
  return m_data && static_cast<int>(m_data->listCoffeeLogic.size()) < m_data->MaxCarryCoffeeCount;
}

void PlayerEntityLogic::AddCoffee(IPlayerCoffeeCup* cup) {
  if (!m_data || !cup) return;
  const size_t place = m_data->listCoffeeLogic.size();
  // A cup beyond the last place is still carried and counted; it just gets no attach point.
  if (place < m_data->arrCoffeeAttachTs.size())
    cup->SetTargetAttachTransForm(m_data->arrCoffeeAttachTs[place]);
  else
    engine::Log::Error("The player's plate has {0} cup places; cup {1} has none",
                       m_data->arrCoffeeAttachTs.size(), place + 1);
  m_data->listCoffeeLogic.push_back(cup);
  // Only the first cup changes the pose and the layout, so later ones skip this.
  if (m_data->listCoffeeLogic.size() == 1) {
    if (m_data->tsCoffeePlate) m_data->tsCoffeePlate->gameObject()->SetActive(true);
    RefreshCoffeeAndItemAttach();
  }
  GameEntry::Event().FireNow(this, PlayerEntityGetCoffeeEvent::Create());
}

bool PlayerEntityLogic::CheckGiveCoffee() const {
  return m_data && !m_data->listCoffeeLogic.empty();
}

void PlayerEntityLogic::GiveCoffee(IPlayerCoffeeDrinker* staff) {
  if (!m_data || !staff || m_data->listCoffeeLogic.empty()) return;
  // The newest cup is served first, so the remaining cups keep their places on the plate.
  IPlayerCoffeeCup* cup = m_data->listCoffeeLogic.back();
  m_data->listCoffeeLogic.pop_back();
  staff->DrinkCoffee(cup);
  if (m_data->listCoffeeLogic.empty()) {
    if (m_data->tsCoffeePlate) m_data->tsCoffeePlate->gameObject()->SetActive(false);
    RefreshCoffeeAndItemAttach();
  }
  auto* e = PlayerEntityGiveCoffeeEvent::Create();
  e->makerStaffEntityLogic = staff;
  GameEntry::Event().FireNow(this, e);
}

void PlayerEntityLogic::ClearCoffee() {
  for (IPlayerCoffeeCup* cup : m_data->listCoffeeLogic)
    if (cup) cup->DeactivateCup();
  m_data->listCoffeeLogic.clear();
  if (m_data->tsCoffeePlate) m_data->tsCoffeePlate->gameObject()->SetActive(false);
}

void PlayerEntityLogic::RefreshCoffeeAndItemAttach() {
  if (!m_data) return;
  const bool items = GetItemRenderDataCount(ConfigPB::NorItem) > 0 ||
                     GetItemRenderDataCount(ConfigPB::AdvItem) > 0;
  const bool cups = !m_data->listCoffeeLogic.empty();
  SetAnimatorBool("BCarry", items || cups);
  // Carrying both moves the stack to 0.4 and the plate to -0.4; one load alone is centred. The
  // plate is not moved without cups, since it is hidden then and gets its position when a cup
  // arrives.
  if (cups && items) {
    SetLocalX(m_data->tsItemRendererAttach, kCarryAnchorX);
    SetLocalX(m_data->tsCoffeePlate, -kCarryAnchorX);
  } else if (cups) {
    SetLocalX(m_data->tsCoffeePlate, 0.0f);
  } else {
    SetLocalX(m_data->tsItemRendererAttach, 0.0f);
  }
}

void PlayerEntityLogic::CheckShowCapacityMax(ConfigPB::ItemType itemType) {
  // Only ever shows the sign; hiding it is left to CheckHideCapacityMax when the character leaves
  // the station.
  if (playerMark && playerMark->CapacityMax && !CheckMax(itemType))
    playerMark->CapacityMax->SetActive(true);
}

void PlayerEntityLogic::CheckHideCapacityMax() {
  if (playerMark && playerMark->CapacityMax && playerMark->CapacityMax->activeSelf())
    playerMark->CapacityMax->SetActive(false);
}

// --- Trigger volumes ---

void PlayerEntityLogic::OnTriggerEnter(engine::Collider* other) {
  if (!m_data) return;
  // One object can play several roles, so each is tested on its own instead of in an else chain.
  if (auto* station = VolumePart<IPlayerGetOutStation>(other)) {
    m_data->bCanResetItemFurrthestPosCd = false;
    station->JoinPlayerGetOut(this);
    // A character that arrives already full sees the sign at once. CheckMax ignores the type, so
    // NorItem stands for both kinds.
    if (station->ShowsPlayerCapacity()) CheckShowCapacityMax(ConfigPB::NorItem);
  }
  if (auto* coffee = VolumePart<IPlayerGetCoffeeStation>(other)) {
    m_data->bCanResetItemFurrthestPosCd = false;
    coffee->JoinPlayerGetCoffee(this);
  }
  if (auto* staff = VolumePart<IPlayerCoffeeDrinker>(other)) {
    // A staff member who needs coffee gets one cup per entry, if there is one to give.
    if (!staff->NeedsCoffee())
      staff->StopBelazy();
    else if (CheckGiveCoffee())
      GiveCoffee(staff);
  }
  if (auto* pile = VolumePart<IPlayerGuideMoneyPile>(other)) pile->SetPlayerEntityLogic(this);
}

void PlayerEntityLogic::OnTriggerStay(engine::Collider* other) {
  // Called once per physics step, hence the fixed step time for the drop timer.
  if (auto* receiver = VolumePart<IPlayerPutItemReceiver>(other))
    PutItemStep(*receiver, engine::Time::fixedDeltaTime());
}

void PlayerEntityLogic::OnTriggerExit(engine::Collider* other) {
  if (!m_data) return;
  if (auto* station = VolumePart<IPlayerGetOutStation>(other)) {
    station->LeavePlayerGetOut();
    if (station->ShowsPlayerCapacity()) CheckHideCapacityMax();
  }
  if (auto* coffee = VolumePart<IPlayerGetCoffeeStation>(other)) coffee->LeavePlayerGetCoffee();
  // Closes the gaps left by dropped items straight away instead of waiting for RepackRoutine.
  if (VolumePart<IPlayerPutItemReceiver>(other)) ResetItemFurrthestPos();
  // Takes back the pointer handed over on entry, so the pile does not keep a character that has
  // left.
  if (auto* pile = VolumePart<IPlayerGuideMoneyPile>(other)) pile->SetPlayerEntityLogic(nullptr);
}

}  // namespace game
