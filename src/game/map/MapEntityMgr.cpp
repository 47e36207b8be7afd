/*
 * Keeps the registry of the loaded map: marks, unlock points, area locks and guide objects by id,
 * and the entity logic shown on each position. Init checks the scene against the tables, indexes
 * it, then paints each position as open, which also requests its entity, or as locked. A shown
 * entity enters the position and type lookups through the show success event, so those lag behind
 * the request. What is bought or locked is kept in PosUnlockDataMgr, and the views here follow
 * from it.
 */
#include "game/map/MapEntityMgr.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/bt/BehaviorTree.h"
#include "engine/core/Log.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/ShowEntitySuccessEventArgs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTAreaPos.h"
#include "game/map/AreaUnlockBev.h"
#include "game/map/EntityExtension.h"
#include "game/map/GlobalEffectResPath.h"
#include "game/map/GuideBevMark.h"
#include "game/map/IGuideStartListener.h"
#include "game/map/MapAreaLockMark.h"
#include "game/map/MapEntityLogicBase.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityRoot.h"
#include "game/map/MapEntityTypeTable.h"
#include "game/map/MapSceneCheck.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/map/UnlockEffectData.h"
#include "game/map/UnlockEffectLogic.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/GuideFinishEvent.h"
#include "game/playerdata/GuideStartEvent.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

[[noreturn]] void ContentError(const std::string& what) {
  throw std::runtime_error("Map scene: " + what);
}

bool Contains(const std::vector<engine::ObjectRef<engine::Transform>>& list,
              const engine::Transform* t) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

// The default constructor depends on the player data manager, so that one has to be created first;
// otherwise this throws.
PosUnlockDataMgr& PlayerPosUnlock() {
  PlayerDataMgr* data = PlayerDataMgr::Instance();
  if (!data) throw std::logic_error("MapEntityMgr: the player data manager is not created");
  return data->PosUnlockDataMgr();
}

// A static list lets GetAreaEntityTypeLogics return a reference even for an area or type out of
// range.
const std::vector<engine::ObjectRef<EntityLogic>>& EmptyList() {
  static const std::vector<engine::ObjectRef<EntityLogic>> empty;
  return empty;
}

}  // namespace

MapEntityMgr::MapEntityMgr()
    : m_posUnlock(&PlayerPosUnlock()), m_guide(&PlayerDataMgr::Instance()->GuideDataMgr()) {}

// guide may be null, in which case no guide counts as finished. posUnlock is borrowed and must
// outlive the registry.
MapEntityMgr::MapEntityMgr(PosUnlockDataMgr& posUnlock, GuideDataMgr* guide)
    : m_posUnlock(&posUnlock), m_guide(guide) {}

MapEntityMgr::~MapEntityMgr() {
  UnInit();
  // Renderers in the scene may still use the black copies as their shared material, so ownership
  // moves to the retired list instead of ending here.
  for (auto& [id, black] : m_dicBlackMaterial) s_retiredBlackMaterials.push_back(std::move(black));
}

// --- build ---

void MapEntityMgr::Init() {
  MapEntityRoot* root = MapEntityRoot::Instance();
  if (!root) ContentError("no MapEntityRoot in the loaded scenes");
  // Checked whole before anything is built, so a scene that does not fit the table leaves
  // no half-built registry behind.
  const int areaCount = DTAreaInfo::Instance()->BigAreaCount();
  const std::vector<std::string> faults =
      MapSceneCheck::Run(*root, DTAreaPos::Instance()->dicAreaPos(), areaCount);
  if (!faults.empty()) throw std::runtime_error(fmt::format("{}", fmt::join(faults, "; ")));
  // Set after the checks, so a scene that is refused leaves the current instance as it was.
  s_instance = this;
  m_root = root;
  m_areaCount = areaCount;
  // One entry per area, because lookups index both tables directly with an area from 0 to
  // m_areaCount - 1. The version goes up whenever the lists change, so a caller that kept the
  // number can tell that its view is stale.
  dicMapNorEntityTypeLogic.assign(static_cast<size_t>(m_areaCount), TypeLists{});
  dicMapAdvEntityTypeLogic.assign(static_cast<size_t>(m_areaCount), TypeLists{});
  ++m_typeLogicsVersion;
  IndexScene(*root);

  for (AreaUnlockBev* point : root->arrAreaUnlockBev)
    if (point) point->Init();

  engine::EntityManager& entities = GameEntry::Entity();
  // The group may already exist from an earlier map.
  if (!entities.HasEntityGroup(kMapGroup))
    entities.AddEntityGroup(kMapGroup, 36000.0f, 256, 36000.0f, 1);

  // Needs the index from IndexScene. Opening a position deletes its unlock point, so this runs
  // before RefreshUnLockUi, which skips deleted points.
  InitMapEntity();
  RefreshUnLockUi();
  InitAreaUnlock();
  InitGuideInfo();

  engine::EventPool& events = GameEntry::Event();
  m_showSuccessHandler = events.Subscribe(
      engine::ShowEntitySuccessEventArgs::EventId,
      [this](void* s, const engine::GameEventArgs& e) { OnShowEntitySuccess(s, e); });
  m_guideFinishHandler =
      events.Subscribe(GuideFinishEvent::EventId, [](void*, const engine::GameEventArgs&) {});
  m_guideStartHandler = events.Subscribe(
      GuideStartEvent::EventId,
      [this](void* s, const engine::GameEventArgs& e) { OnGuideStartEvent(s, e); });
  m_subscribed = true;
}

// The scene has passed MapSceneCheck: every entry exists, posIds and targets are unique and
// every area half has its lock.
void MapEntityMgr::IndexScene(MapEntityRoot& root) {
  for (MapEntityMark* mark : root.arrEntityMark) {
    dicMapMark.emplace(mark->posId, mark);
    // Keeps the scene's order for the passes over all marks, next to the lookup by id.
    m_markOrder.push_back(mark);
  }
  for (MapUnLockUiBev* point : root.arrMapUnLockUi) dicUnLockUi.emplace(point->targetPosId, point);
  // Slot 0 of an area is its normal half and slot 1 its advanced half, as in the later lookups.
  arrAreaLockGb.assign(static_cast<size_t>(m_areaCount), {nullptr, nullptr});
  for (MapAreaLockMark* lock : root.arrMapAreaLockMark)
    arrAreaLockGb[lock->areaIndex][lock->bIsAdv ? 1 : 0] = lock->gameObject();
}

void MapEntityMgr::InitMapEntity() {
  const std::vector<int> unlocked = m_posUnlock->GetUnLockPos();
  const DTAreaPos& table = *DTAreaPos::Instance();
  for (MapEntityMark* mark : m_markOrder) {
    const ConfigPB::AreaPos& row = table.GetAreaPos(mark->posId);
    // A cost list of 0 or 1 entries means the position is free, and 2 or more means it must be
    // bought. A Rest position in an area where RestIsLock holds is not free whatever its cost, and
    // opens here only if the save lists it.
    const bool free = row.unlockcost_size() < 2 && !(mark->entityType == EntityType::Rest &&
                                                     m_posUnlock->RestIsLock(row.areaid()));
    const bool bought = std::find(unlocked.begin(), unlocked.end(), mark->posId) != unlocked.end();
    if (free || bought)
      CreatePosEntity(*mark, row);
    else
      RefreshPosLockView(*mark);
  }
}

bool MapEntityMgr::DependencyMet(const ConfigPB::AreaPos& row) const {
  // A dependposid of 0 means the position depends on nothing.
  const int depend = row.dependposid();
  if (depend == 0 || m_posUnlock->PosIsUnlock(depend)) return true;
  // A free position is open without being recorded in the save.
  const auto& rows = DTAreaPos::Instance()->dicAreaPos();
  const auto it = rows.find(depend);
  // A dependency that is neither saved nor in the table counts as not met, so the point stays
  // hidden.
  return it != rows.end() && it->second->unlockcost_size() < 2;
}

// Shows the unbought points whose dependency is open and hides the rest. With dependposid 7, a
// point appears once 7 is in the save or has fewer than two cost entries.
void MapEntityMgr::RefreshUnLockUi() {
  const DTAreaPos& table = *DTAreaPos::Instance();
  for (auto& [posId, point] : dicUnLockUi) {
    if (!point || point->IsDeleted() || m_posUnlock->PosIsUnlock(posId)) continue;
    if (DependencyMet(table.GetAreaPos(posId))) {
      point->gameObject()->SetActive(true);
      point->Init();
    } else {
      point->gameObject()->SetActive(false);
    }
  }
}

void MapEntityMgr::InitAreaUnlock() {
  for (int area = 0; area < m_areaCount; ++area)
    for (int half = 0; half < 2; ++half)
      if (engine::GameObject* lock = arrAreaLockGb[area][half])
        lock->SetActive(!m_posUnlock->IsUnlockArea(area, half == 1));
}

void MapEntityMgr::InitGuideInfo() {
  // Without guide graphs m_hasGuide stays false, and guide lookups and start events then do
  // nothing.
  if (!m_root->hasGuideBevMark) return;
  m_hasGuide = true;
  arrGuideBev.fill(nullptr);
  for (GuideBevMark* bev : m_root->arrGuideBevMark) {
    if (!bev) continue;
    // A finished guide loses its object and gets no slot, so GetGuideBev returns null for it.
    if (m_guide && m_guide->IsFinishGuide(bev->guideType)) {
      engine::Scene::Destroy(bev->gameObject());
      continue;
    }
    const int slot = static_cast<int>(bev->guideType);
    if (slot >= 0 && slot < static_cast<int>(arrGuideBev.size())) arrGuideBev[slot] = bev;
    // Stays inactive until OnGuideStartEvent has set the graph's variables.
    bev->gameObject()->SetActive(false);
  }
  // A later mark of the same type replaces an earlier one.
  for (GuideGbMark* mark : m_root->arrGuideGbMark)
    if (mark) dicGuideMarkGb[mark->type] = mark->gameObject();
  // Comes last, when graphs and marks are filed, and is skipped if no trigger is set.
  if (s_guideTrigger) s_guideTrigger(Msg::NewBie);
}

void MapEntityMgr::UnInit() {
  // Another registry may have taken over the instance since, and its pointer must not be cleared.
  if (s_instance == this) s_instance = nullptr;
  // The destructor calls this as well, so a second call, or one without a completed Init, has to
  // stop here.
  if (!m_subscribed) return;
  m_subscribed = false;
  // The event service can be gone before the registry is, and then there is nothing left to
  // unsubscribe from.
  if (!GameEntry::Services().event) return;
  engine::EventPool& events = GameEntry::Event();
  events.Unsubscribe(engine::ShowEntitySuccessEventArgs::EventId, m_showSuccessHandler);
  events.Unsubscribe(GuideFinishEvent::EventId, m_guideFinishHandler);
  events.Unsubscribe(GuideStartEvent::EventId, m_guideStartHandler);
}

// --- entities ---

void MapEntityMgr::CreatePosEntity(MapEntityMark& mark, const ConfigPB::AreaPos& row) {
  // Opens a position in three steps: repaint it, note it as created, and request its entity unless
  // the type has a view only. The repaint also deletes the position's unlock point, so anything
  // needed from the point must be read before the call.
  RefreshPosUnLockView(mark);
  // Noted at the request, not at the show's success, so that RefreshUnlockMapEntity does not ask
  // for the same entity again in between.
  m_createdPos.insert(mark.posId);
  const int entityId = EntityExtension::GenerateSerialId();
  if (MapEntityTypeTable::IsViewOnly(mark.entityType)) return;
  const MapEntityTypeTable::Entry& entry = MapEntityTypeTable::Get(mark.entityType);
  // Declared as a pointer to the base record on purpose: RecordOf casts the std::any to exactly
  // shared_ptr<EntityData>, and a pointer to a derived record in it would not match.
  std::shared_ptr<EntityData> data = entry.makeData(entityId, std::string(), &mark, &row);
  entry.show(GameEntry::Entity(), entityId, kMapEmptyEntity, kMapGroup, 0, std::any(data));
}

void MapEntityMgr::OnShowEntitySuccess(void*, const engine::GameEventArgs& e) {
  const auto& args = static_cast<const engine::ShowEntitySuccessEventArgs&>(e);
  // The event is raised for other entities too, such as the unlock effect. The cast and the record
  // checks let through just those that stand on a position.
  auto* logic = dynamic_cast<MapEntityLogicBase*>(args.entityLogic.get());
  if (!logic || !logic->entityData() || !logic->entityData()->posInfo) return;
  const ConfigPB::AreaPos& row = *logic->entityData()->posInfo;
  // The first logic keeps the position. A second one is logged and enters neither the position
  // lookup nor the type lists.
  if (const auto [it, fresh] = dicMapPosEntityLogic.emplace(logic->PosId(), logic); !fresh) {
    engine::Log::Error("MapEntityMgr: a second entity was shown for position {}", logic->PosId());
    return;
  }
  const int area = logic->AreaId();
  const int type = static_cast<int>(logic->GetEntityType());
  // A logic outside the table bounds can still be found by position but is missing from the type
  // lists.
  if (area < 0 || area >= m_areaCount || type < 0 || type >= kEntityTypeCount) return;
  // The half comes from the table row, not from the mark.
  auto& lists = row.isinadvarea() ? dicMapAdvEntityTypeLogic : dicMapNorEntityTypeLogic;
  lists[area][type].push_back(logic);
  ++m_typeLogicsVersion;
}

// Null until the show has succeeded, so a position that was just opened may not have its logic
// yet.
EntityLogic* MapEntityMgr::GetMapPosEntityLogic(int posId) const {
  const auto it = dicMapPosEntityLogic.find(posId);
  return it == dicMapPosEntityLogic.end() ? nullptr : it->second;
}

const std::vector<engine::ObjectRef<EntityLogic>>& MapEntityMgr::GetAreaEntityTypeLogics(
    int areaIndex, bool bAdv, EntityType type) const {
  const int t = static_cast<int>(type);
  if (areaIndex < 0 || areaIndex >= m_areaCount || t < 0 || t >= kEntityTypeCount)
    return EmptyList();
  // This is the live list, not a copy. A later show can append to it, so iterators must not be
  // kept across shows.
  return (bAdv ? dicMapAdvEntityTypeLogic : dicMapNorEntityTypeLogic)[areaIndex][t];
}

int MapEntityMgr::GetAreaUnlockCount(int areaIndex) const {
  const DTAreaPos& table = *DTAreaPos::Instance();
  int count = 0;
  // Counts what the save lists, so a free position that was never recorded is left out, as are ids
  // the table does not know.
  for (int posId : m_posUnlock->GetUnLockPos()) {
    const auto it = table.dicAreaPos().find(posId);
    if (it != table.dicAreaPos().end() && it->second->areaid() == areaIndex) ++count;
  }
  return count;
}

EntityType MapEntityMgr::GetPosEntityType(int posId) const {
  const MapEntityMark* mark = GetMark(posId);
  // Max stands for a position without a mark.
  return mark ? mark->entityType : EntityType::Max;
}

MapEntityMark* MapEntityMgr::GetMark(int posId) const {
  const auto it = dicMapMark.find(posId);
  return it == dicMapMark.end() ? nullptr : it->second;
}

MapUnLockUiBev* MapEntityMgr::GetUnLockUi(int posId) const {
  const auto it = dicUnLockUi.find(posId);
  // A deleted point reads null once its object is destroyed, and is skipped before that.
  if (it == dicUnLockUi.end() || !it->second || it->second->IsDeleted()) return nullptr;
  return it->second;
}

// --- views ---

engine::Material* MapEntityMgr::BlackCopyOf(engine::Material& normal) {
  // Makes one black copy per material and shares it among the renderers that use it. The two side
  // maps lead back: if material 40 gets a copy with id 95, the first maps 95 to 40 and the second
  // maps 40 to the material itself.
  const int id = normal.instanceId();
  auto it = m_dicBlackMaterial.find(id);
  if (it == m_dicBlackMaterial.end()) {
    auto black = std::make_unique<engine::Material>(normal);
    black->SetColor(engine::Color{0.0f, 0.0f, 0.0f, 1.0f});
    m_dicMatBlackInsIdToNorInsId[black->instanceId()] = id;
    // Borrowed, not owned: the normal material must stay alive for as long as a position may be
    // repainted.
    m_dicNorMaterial[id] = &normal;
    it = m_dicBlackMaterial.emplace(id, std::move(black)).first;
  }
  return it->second.get();
}

// Walks the hierarchy breadth first from the mark's root and hides its leaves, apart from two
// kinds of listed nodes that end the descent. Take a black node A, a no-change node B and a plain
// node C with a leaf D: A is painted, B is shown, D is hidden, and C itself keeps its active
// state.
void MapEntityMgr::RefreshPosLockView(MapEntityMark& mark) {
  queueRefreshPosLockView.clear();
  queueRefreshPosLockView.push_back(mark.transform());
  while (!queueRefreshPosLockView.empty()) {
    engine::Transform* t = queueRefreshPosLockView.front();
    queueRefreshPosLockView.pop_front();
    // Tested before the black list, so a node on both lists is shown and not painted.
    if (Contains(mark.listLockNoChangeGB, t)) {
      t->gameObject()->SetActive(true);
      continue;
    }
    if (Contains(mark.listLockBlackGb, t)) {
      auto* renderer = t->gameObject()->GetComponent<engine::MeshRenderer>();
      if (renderer && renderer->sharedMaterial()) {
        engine::Material* shared = renderer->sharedMaterial();
        // Already black (painted before): keep it.
        if (!m_dicMatBlackInsIdToNorInsId.count(shared->instanceId()))
          renderer->SetSharedMaterial(BlackCopyOf(*shared));
      }
      // Children of a blackened node are not visited and keep their look.
      continue;
    }
    if (t->childCount() > 0) {
      for (int i = 0; i < t->childCount(); ++i) queueRefreshPosLockView.push_back(t->GetChild(i));
    } else {
      t->gameObject()->SetActive(false);
    }
  }
}

// Undoes RefreshPosLockView with the same walk: black parts get their normal material back, nodes
// on the hide list go inactive with their subtree, and the other nodes reached are activated.
// Activating inner nodes as well as leaves matters, since a leaf under an inactive parent stays
// invisible.
void MapEntityMgr::RefreshPosUnLockView(MapEntityMark& mark) {
  if (MapUnLockUiBev* point = GetUnLockUi(mark.posId)) point->Del();
  queueRefreshPosLockView.clear();
  queueRefreshPosLockView.push_back(mark.transform());
  while (!queueRefreshPosLockView.empty()) {
    engine::Transform* t = queueRefreshPosLockView.front();
    queueRefreshPosLockView.pop_front();
    if (Contains(mark.listUnLockHideGb, t)) {
      t->gameObject()->SetActive(false);
      continue;
    }
    if (Contains(mark.listLockBlackGb, t)) {
      engine::Log::Debug("markInfo.posId : {}", mark.posId);
      auto* renderer = t->gameObject()->GetComponent<engine::MeshRenderer>();
      if (renderer && renderer->sharedMaterial()) {
        // Goes from the black copy's id to the normal id and on to the material, so 95 leads to 40
        // and then to its entry. A renderer that was never painted finds no entry and keeps its
        // material.
        const auto it = m_dicMatBlackInsIdToNorInsId.find(renderer->sharedMaterial()->instanceId());
        if (it != m_dicMatBlackInsIdToNorInsId.end())
          renderer->SetSharedMaterial(m_dicNorMaterial.at(it->second));
      }
      // Locking neither hid this node nor touched its children, so there is nothing more to
      // restore below it.
      continue;
    }
    t->gameObject()->SetActive(true);
    for (int i = 0; i < t->childCount(); ++i) queueRefreshPosLockView.push_back(t->GetChild(i));
  }
}

// --- unlocking ---

void MapEntityMgr::UnLockPos(int posId) {
  // Changes the map but does not write the save, so the caller records the unlock itself, as
  // AdUnlockHrPos does.
  MapEntityMark* mark = GetMark(posId);
  if (!mark) {
    engine::Log::Error("MapEntityMgr::UnLockPos: no position {} on the map", posId);
    return;
  }
  const ConfigPB::AreaPos& row = DTAreaPos::Instance()->GetAreaPos(posId);
  // The effect takes its place from the unlock point, so it must be requested before
  // CreatePosEntity deletes that point. A position without a live point opens without an effect.
  if (MapUnLockUiBev* point = GetUnLockUi(posId)) {
    const GlobalEffectResPath* paths = GlobalEffectResPath::instance();
    // A scene without the component falls back to the default path, read from a temporary
    // instance.
    const std::string asset =
        paths ? paths->pathPosUnLockEffect : GlobalEffectResPath().pathPosUnLockEffect;
    const int effectId = EntityExtension::GenerateSerialId();
    auto effect = std::make_shared<UnlockEffectData>(effectId, asset);
    effect->Position(point->transform()->position() + engine::Vector3(0.0f, 1.0f, 0.0f));
    GameEntry::Entity().ShowEntity<UnlockEffectLogic>(
        effectId, asset, kMapGroup, 0, std::any(std::shared_ptr<EntityData>(effect)));
  }
  CreatePosEntity(*mark, row);
  const DTAreaPos& table = *DTAreaPos::Instance();
  // Reaches direct dependents alone: once position 7 is open, points with a dependposid of 7 are
  // initialised, while points further down the chain wait for their own dependency.
  for (auto& [target, point] : dicUnLockUi) {
    if (!point || point->IsDeleted()) continue;
    if (table.GetAreaPos(target).dependposid() == posId) point->Init();
  }
}

// Catches up with unlocks that are in the save but not yet on the map. Calling it again requests
// nothing twice, because CreatePosEntity notes each position.
void MapEntityMgr::RefreshUnlockMapEntity() {
  const DTAreaPos& table = *DTAreaPos::Instance();
  for (int posId : m_posUnlock->GetUnLockPos()) {
    // A show already requested (or a view-only position already painted) counts as done.
    if (dicMapPosEntityLogic.count(posId) || m_createdPos.count(posId)) continue;
    MapEntityMark* mark = GetMark(posId);
    // The save may list a position that this scene has no mark for.
    if (!mark) continue;
    CreatePosEntity(*mark, table.GetAreaPos(posId));
  }
}

void MapEntityMgr::LockRestPos(int areaIndex) {
  CheckArea(areaIndex, "LockRestPos");
  // Written to the save first, so the lock also holds on the next Init if no Rest entity has been
  // shown yet and the method returns below.
  m_posUnlock->LockRestPos(areaIndex);
  const auto& rests = dicMapAdvEntityTypeLogic[areaIndex][static_cast<int>(EntityType::Rest)];
  if (rests.empty()) return;
  // Repaints the first Rest position of the advanced half. Its entity is not hidden and stays in
  // the lookups.
  auto* rest = dynamic_cast<MapEntityLogicBase*>(rests.front().get());
  if (rest && rest->entityData() && rest->entityData()->markInfo)
    RefreshPosLockView(*rest->entityData()->markInfo);
}

void MapEntityMgr::UnlockArea(int areaIndex, bool bAdv) {
  CheckArea(areaIndex, "UnlockArea");
  // The lock follows the save, so the unlock has to be recorded before this call; otherwise the
  // lock object stays active.
  if (engine::GameObject* lock = arrAreaLockGb[areaIndex][bAdv ? 1 : 0])
    lock->SetActive(!m_posUnlock->IsUnlockArea(areaIndex, bAdv));
  CheckOpenDoors_Unlock(areaIndex);
}

engine::GameObject* MapEntityMgr::GetAreaLockGB(int areaIndex, bool bAdv) const {
  CheckArea(areaIndex, "GetAreaLockGB");
  return arrAreaLockGb[areaIndex][bAdv ? 1 : 0];
}

void MapEntityMgr::CheckArea(int areaIndex, const char* operation) const {
  // Throws where GetAreaEntityTypeLogics returns an empty list, so callers here must pass an area
  // from 0 to m_areaCount - 1.
  if (areaIndex < 0 || areaIndex >= m_areaCount)
    throw std::out_of_range(fmt::format("MapEntityMgr::{}: area {} is outside the {} areas",
                                        operation, areaIndex, m_areaCount));
}

void MapEntityMgr::ShowMinimapCamera(bool show) {
  if (m_root && m_root->miniMapCamera) m_root->miniMapCamera->SetActive(show);
}

bool MapEntityMgr::IsEnableMinimapCamera() const {
  return m_root && m_root->miniMapCamera && m_root->miniMapCamera->activeSelf();
}

void MapEntityMgr::CheckOpenDoors_Unlock(int maxAreaId) {
  if (!m_root) return;
  // A negative argument means the highest area the save has unlocked.
  if (maxAreaId < 0) maxAreaId = m_posUnlock->GetUserMaxUnlockArea();
  for (const areaUnlockDoor& area : m_root->OpenDoors_UnlockArea) {
    // Opens all areas up to the limit, not just the newest: with a limit of 2, the doors of areas
    // 1 and 2 open and those of area 3 are left alone.
    if (area.areaId > maxAreaId) continue;
    for (size_t j = 0; j < area.doors.size(); ++j) {
      engine::Transform* door = area.doors[j];
      if (!door) continue;
      // The door lists run in parallel by index, so openRotation and doorType need an entry for
      // each door, and movePosition one wherever the type is 1. The values are absolute, so
      // opening a door again changes nothing.
      door->SetLocalEulerAngles(area.openRotation[j]);
      if (area.doorType[j] == 1) door->SetLocalPosition(area.movePosition[j]);
    }
  }
}

// --- HR stations ---

void MapEntityMgr::AdUnlockHrPos(int areaIndex) {
  const DTAreaPos& table = *DTAreaPos::Instance();
  int posId = 0;
  for (MapEntityMark* mark : m_markOrder)
    if (mark->entityType == EntityType::Hr && table.GetAreaPos(mark->posId).areaid() == areaIndex)
      posId = mark->posId;
  // 0 stands for no station found, since the search starts from it.
  if (posId == 0) {
    engine::Log::Error("MapEntityMgr::AdUnlockHrPos: area {} has no HR station", areaIndex);
    return;
  }
  // Recorded first, because UnLockPos changes just the map.
  m_posUnlock->UnlockPos(posId);
  UnLockPos(posId);
}

// True while the area's HR station has no shown logic, and false for an area without such a
// station.
bool MapEntityMgr::IsCanUnlockHrPos(int areaIndex) const {
  const DTAreaPos& table = *DTAreaPos::Instance();
  for (MapEntityMark* mark : m_markOrder)
    if (mark->entityType == EntityType::Hr && table.GetAreaPos(mark->posId).areaid() == areaIndex)
      return GetMapPosEntityLogic(mark->posId) == nullptr;
  return false;
}

// --- guide ---

engine::GameObject* MapEntityMgr::GetGuideMarkGB(MarkType type) const {
  const auto it = dicGuideMarkGb.find(type);
  return it == dicGuideMarkGb.end() ? nullptr : it->second;
}

void MapEntityMgr::AddGuideMarkGB(MarkType type, engine::GameObject* object) {
  // Replaces what was filed under the type, a mark from the scene included. The guide reads the
  // entry when it starts, so a later change does not reach its variables.
  dicGuideMarkGb[type] = object;
}

// Null for a map without guides, a type out of range, or a guide that was already finished at
// Init.
GuideBevMark* MapEntityMgr::GetGuideBev(Msg::GuideType type) const {
  const int slot = static_cast<int>(type);
  if (!m_hasGuide || slot < 0 || slot >= static_cast<int>(arrGuideBev.size())) return nullptr;
  return arrGuideBev[slot];
}

void MapEntityMgr::OnGuideStartEvent(void*, const engine::GameEventArgs& e) {
  // Prepares the guide's inputs by type, copies them to the graph's blackboard, and starts the
  // graph last. A missing mark object leaves its variable unset and the guide still starts.
  const Msg::GuideType type = static_cast<const GuideStartEvent&>(e).guideType;
  GuideBevMark* bev = GetGuideBev(type);
  if (!m_hasGuide) return;  // a map without guide graphs has no tutorial
  if (!bev || bev->IsDestroyed()) {
    engine::Log::Error("MapEntityMgr: guide {} has no graph in the scene",
                       Msg::GuideType_Name(type));
    return;
  }
  engine::GameObject* markObject = nullptr;
  switch (type) {
    case Msg::NewBie:
      if (engine::Transform* pile = bev->transform()->Find("MoneyPile")) {
        // Gathered before any is called, because OnGuideStart could add or remove components and
        // shift the indices of the loop.
        std::vector<IGuideStartListener*> listeners;
        for (int i = 0; i < pile->gameObject()->componentCount(); ++i)
          if (auto* l = dynamic_cast<IGuideStartListener*>(pile->gameObject()->GetComponentAt(i)))
            listeners.push_back(l);
        for (IGuideStartListener* l : listeners) l->OnGuideStart();
      }
      break;
    case Msg::UnlockArea1:
      if ((markObject = GetGuideMarkGB(MarkType::Ceo)))
        bev->SetVariableValue("Ceo", markObject->transform());
      break;
    case Msg::RestPos:
      if ((markObject = GetGuideMarkGB(MarkType::BelazyStaff)))
        bev->SetVariableValue("BelazyStaff", markObject->transform());
      break;
    case Msg::CarryCoffee:
      if ((markObject = GetGuideMarkGB(MarkType::NeedCoffeeStaff))) {
        // Stored as EntityLogic*, one of the two types PassVariablesToGraph recognises.
        bev->SetVariableValue("StaffLogic", markObject->GetComponent<EntityLogic>());
        bev->SetVariableValue("StaffTf", markObject->transform());
      }
      break;
    default:
      break;
  }
  // Must come before activation, or the graph's first tasks could run without their variables.
  PassVariablesToGraph(*bev);
  bev->gameObject()->SetActive(true);
  bev->SetEnabled(true);
  if (auto* graph = bev->gameObject()->GetComponent<engine::bt::BehaviorTree>()) {
    graph->SetEnabled(true);
    graph->EnableBehavior();
  }
}

// The graph's tasks read the shared variables from its blackboard.
void MapEntityMgr::PassVariablesToGraph(GuideBevMark& bev) {
  auto* graph = bev.gameObject()->GetComponent<engine::bt::BehaviorTree>();
  if (!graph) return;
  for (const auto& [name, value] : bev.variables) {
    // any_cast matches the stored type exactly, so a variable has to be set as Transform* or
    // EntityLogic*. A pointer to a derived logic class, or another type, is skipped without a
    // message.
    if (const auto* tf = std::any_cast<engine::Transform*>(&value))
      graph->SetVariableValue(name, *tf);
    else if (const auto* logic = std::any_cast<EntityLogic*>(&value))
      graph->SetVariableValue(name, *logic);
  }
}

}  // namespace game
