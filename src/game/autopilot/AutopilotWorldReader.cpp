#include "game/autopilot/AutopilotWorldReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTAreaPos.h"
#include "game/guide/GuideUiBeat.h"
#include "game/map/AreaUnlockBev.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/MapEntityRoot.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/map/coffee/CoffeeUpgradeTrigger.h"
#include "game/map/stations/HrBuffTrigger.h"
#include "game/map/stations/MangerBuffTrigger.h"
#include "game/map/workstations/AdvItemMachineLogic.h"
#include "game/map/workstations/IMakerStaff.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/map/workstations/NorItemMachineLogic.h"
#include "game/map/workstations/VendingLogic.h"
#include "game/map/workstations/WorkerState.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"

namespace game {
namespace {

using Kind = AutopilotStation::Kind;
using Goods = AutopilotStation::Goods;

constexpr EntityType kStationTypes[] = {EntityType::NorItemMachine, EntityType::AdvItemMachine,
                                        EntityType::ItemHandler, EntityType::Vending};

// Stations whose upgrade point is a child with a trigger that opens their form (the vending
// machine's is its BuffTrigger point, read with the machine).
constexpr EntityType kUpgradeStationTypes[] = {EntityType::Hr, EntityType::Manger,
                                               EntityType::CoffeeUpgrade};

// The child of a station's mark that opens its upgrade form, or null.
engine::Transform* UpgradeTriggerOf(const MapEntityMark& mark) {
  for (int i = 0; i < mark.transform()->childCount(); ++i) {
    engine::Transform* child = mark.transform()->GetChild(i);
    const engine::GameObject* object = child->gameObject();
    if (object->GetComponent<HrBuffTrigger>() || object->GetComponent<MangerBuffTrigger>() ||
        object->GetComponent<CoffeeUpgradeTrigger>())
      return child;
  }
  return nullptr;
}

// Well inside the maker staff's wake-up trigger.
constexpr float kStaffReach = 0.8f;
// Inside the volume an arrow points at (a pick-up or drop volume, a pad, the money pile).
constexpr float kArrowReach = 0.5f;

Goods GoodsOf(ConfigPB::ItemType type) {
  return type == ConfigPB::AdvItem ? Goods::Advanced : Goods::Normal;
}

// Adds a station standing at one of a mark's sub-points; nothing when the mark or the point is
// gone (or the mark lacks it).
AutopilotStation* AddAt(const MapEntityMark* mark, const engine::Transform* point, Kind kind,
                        int area, AutopilotWorld& world) {
  if (!mark || !point) return nullptr;
  AutopilotStation& s = world.stations.emplace_back();
  s.kind = kind;
  s.id = mark->posId;
  s.area = area;
  s.spot = point->position();
  return &s;
}

// The player wakes a lazy staff member by walking into the trigger around them.
void AddLazyStaff(IMakerStaff& staff, int handlerPosId, int seat, int area, AutopilotWorld& world) {
  EntityLogic* logic = staff.StaffEntityLogic();
  if (!logic || !logic->CachedTransform()) return;
  AutopilotStation& s = world.stations.emplace_back();
  s.kind = Kind::LazyStaff;
  s.id = handlerPosId * 100 + seat;
  s.area = area;
  s.spot = logic->CachedTransform()->position();
  s.count = 1;
  s.arriveRadius = kStaffReach;
}

bool NormalHalfOpen(const PosUnlockDataMgr& unlock, int area) {
  if (unlock.IsUnlockArea(area, false)) return true;
  const DTAreaInfo* info = DTAreaInfo::Instance();
  return info && info->GetAreaInfo(area).norareaunlockcost() <= 0;
}

// A point inside a locked part of the map stands behind that part's wall.
bool PartOpen(const PosUnlockDataMgr& unlock, int area, bool adv) {
  if (area < 0 || area >= unlock.BigAreaCount()) return false;
  return adv ? unlock.IsUnlockArea(area, true) : NormalHalfOpen(unlock, area);
}

// What a position unlock adds, from the tip its point shows (no tip: support).
AutopilotStation::Gain GainOfTip(const std::string& tip) {
  using Gain = AutopilotStation::Gain;
  static const std::pair<const char*, Gain> kTips[] = {
      {"TipUnlockHandler", Gain::Income},  {"TipUnlockMachine", Gain::Income},
      {"TipUnlockHr", Gain::Income},       {"TipUnlockManager", Gain::Support},
      {"TipUnlockVending", Gain::Support}, {"TipUnlockAdvMachine", Gain::Support},
      {"TipUnlockCoffee", Gain::Income},   {"TipUnlockCoffeeStaff", Gain::Income},
      {"TipUnlockRest", Gain::Comfort},    {"TipUnlockTrolley", Gain::Comfort},
  };
  for (const auto& [key, gain] : kTips)
    if (tip == key) return gain;
  return Gain::Support;
}

// A tip's words for what an unlock adds, looked up once per point.
AutopilotStation::Gain GainOfPoint(int posId) {
  const DTAreaPos* table = DTAreaPos::Instance();
  return table ? GainOfTip(table->GetAreaPos(posId).unlocktip()) : AutopilotStation::Gain::Support;
}

}  // namespace

bool AutopilotWorldReader::Read(AutopilotWorld& world) {
  world.stations.clear();
  world.makerStaff = 0;
  GamePlayMgr* play = GamePlayMgr::Instance();
  PlayerEntityLogic* player = play ? play->GetPlayerEntityLogic() : nullptr;
  MapEntityMgr* map = MapEntityMgr::Instance();
  PlayerDataMgr* data = PlayerDataMgr::Instance();
  if (!player || !player->HasData() || !player->entityItemsRenderer || !map || !data) return false;
  const MapEntityRoot* root = MapEntityRoot::Instance();
  if (map != m_map || root != m_root.get() || map->AreaCount() != m_areaCount) Reset(map, root);
  // The registry's lists are looked into only when they have changed.
  const bool listsChanged = map->AreaEntityTypeLogicsVersion() != m_listsVersion;
  m_listsVersion = map->AreaEntityTypeLogicsVersion();
  ReadPlayer(*player, data->NormalDataMgr().GetGold(), world);
  ReadWorkstations(*map, listsChanged, world);
  ReadUnlockPoints(*map, world);
  ReadAreaPoints(data->PosUnlockDataMgr(), world);
  ReadUpgradePoints(*map, listsChanged, world);
  ReadGuideArrows(world);
  return true;
}

// Another map (or a new game): nothing kept is known to hold.
void AutopilotWorldReader::Reset(const MapEntityMgr* map, const MapEntityRoot* root) {
  m_map = map;
  m_root = root;
  m_areaCount = map->AreaCount();
  const auto areas = static_cast<size_t>(std::max(0, m_areaCount));
  m_stationLists.assign(areas * 2 * std::size(kStationTypes), {});
  m_upgradeLists.assign(areas * 2 * std::size(kUpgradeStationTypes), {});
  for (size_t i = 0; i < m_stationLists.size(); ++i)
    m_stationLists[i].area = static_cast<int>(i / (2 * std::size(kStationTypes)));
  for (size_t i = 0; i < m_upgradeLists.size(); ++i)
    m_upgradeLists[i].area = static_cast<int>(i / (2 * std::size(kUpgradeStationTypes)));
  m_listsVersion = kUnknownVersion;
  m_unlocks.clear();
  m_unlockListSize = 0;
  m_arrowTop = nullptr;
  m_beats.clear();
  m_shape.clear();
}

// The cache of one registry list, resolved again when the list holds other logics than when
// it was resolved. The registry's lists only grow (a logic is filed once, when first shown, and
// a logic gone since reads null in both), so the same length and the same last logic are the
// same list.
void AutopilotWorldReader::Synced(std::vector<ListCache>& lists, size_t index,
                                  const std::vector<engine::ObjectRef<EntityLogic>>& list,
                                  bool upgrades, const MapEntityMgr& map) {
  ListCache& cache = lists[index];
  if (cache.seen.size() == list.size() &&
      (list.empty() || cache.seen.back().get() == list.back().get()))
    return;
  cache.seen = list;
  cache.entries.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    cache.entries[i] = Entry{};
    cache.entries[i].logic = list[i];
    Resolve(cache.entries[i], upgrades, map);
  }
}

void AutopilotWorldReader::SyncAll(std::vector<ListCache>& lists, std::span<const EntityType> types,
                                   bool upgrades, const MapEntityMgr& map) {
  size_t index = 0;
  for (int area = 0; area < map.AreaCount(); ++area)
    for (bool adv : {false, true})
      for (EntityType type : types)
        Synced(lists, index++, map.GetAreaEntityTypeLogics(area, adv, type), upgrades, map);
}

void AutopilotWorldReader::Resolve(Entry& e, bool upgrades, const MapEntityMgr& map) {
  EntityLogic* logic = e.logic.get();
  auto* base = dynamic_cast<MapEntityLogicBase*>(logic);
  if (!base) {
    e.cls = StationClass::None;
    return;
  }
  if (upgrades)
    e.cls = StationClass::Other;
  else if (dynamic_cast<NorItemMachineLogic*>(logic))
    e.cls = StationClass::NorMachine;
  else if (dynamic_cast<AdvItemMachineLogic*>(logic))
    e.cls = StationClass::AdvMachine;
  else if (dynamic_cast<ItemHandlerLogic*>(logic))
    e.cls = StationClass::ItemHandler;
  else if (dynamic_cast<VendingLogic*>(logic))
    e.cls = StationClass::Vending;
  else
    e.cls = StationClass::Other;
  ResolveMark(e, base->PosId(), upgrades, map);
}

// The mark of the logic's position and the points of it the station uses.
void AutopilotWorldReader::ResolveMark(Entry& e, int posId, bool upgrades,
                                       const MapEntityMgr& map) {
  e.posId = posId;
  MapEntityMark* mark = map.GetMark(posId);
  e.mark = mark;
  e.markChildren = mark ? mark->transform()->childCount() : 0;
  e.getPoint = mark ? mark->GetTrans(TransType::PlayerGetItemTrigger) : nullptr;
  e.putPoint = mark ? mark->GetTrans(TransType::PlayerPutItemTrigger) : nullptr;
  e.buffPoint = !mark      ? nullptr
                : upgrades ? UpgradeTriggerOf(*mark)
                           : mark->GetTrans(TransType::BuffTrigger);
}

void AutopilotWorldReader::ReadGuideArrows(AutopilotWorld& world) {
  const MapEntityRoot* root = MapEntityRoot::Instance();
  if (!root) return;
  // The arrows stand under the map's guides; the rest of the map has none to show.
  const engine::GameObject* top = m_arrowTop.get();
  if (!top || top->parent() != root->gameObject() || top->name() != "Guides") {
    const engine::Transform* guides = root->transform()->Find("Guides");
    top = guides ? guides->gameObject() : root->gameObject();
    if (top != m_arrowTop.get()) m_shape.clear();
    m_arrowTop = top;
  }
  if (m_shape.empty() || !SameShape(*top)) {
    CollectShape(*top);
    m_scratchBeats.clear();
    top->GetComponentsInChildren(m_scratchBeats, true);
    m_beats.assign(m_scratchBeats.begin(), m_scratchBeats.end());
    m_scratchBeats.clear();
  }
  // Those in a part of the tree that is not active do not show.
  for (const engine::ObjectRef<GuideUiBeat>& ref : m_beats) {
    const GuideUiBeat* beat = ref.get();
    if (!beat || !beat->gameObject()->activeInHierarchy()) continue;
    const engine::Vector3 p = beat->transform()->position();
    AutopilotStation& s = world.stations.emplace_back();
    s.kind = Kind::GuideArrow;
    // Named by where it points, so the same arrow keeps its name from frame to frame.
    s.id = static_cast<int>(std::lround(p.x * 10.0f)) * 10000 +
           static_cast<int>(std::lround(p.z * 10.0f));
    s.area = world.playerArea;
    s.spot = engine::Vector3(p.x, 0.0f, p.z);
    s.count = 1;
    s.arriveRadius = kArrowReach;
  }
}

namespace {

bool MatchShape(const engine::GameObject& object, const std::vector<uint64_t>& shape, size_t& at) {
  if (at + 2 > shape.size() || shape[at] != object.instanceId() ||
      shape[at + 1] != static_cast<uint64_t>(object.componentCount()))
    return false;
  at += 2;
  for (int i = 0; i < object.childCount(); ++i)
    if (!MatchShape(*object.GetChild(i), shape, at)) return false;
  return true;
}

void AppendShape(const engine::GameObject& object, std::vector<uint64_t>& shape) {
  shape.push_back(object.instanceId());
  shape.push_back(static_cast<uint64_t>(object.componentCount()));
  for (int i = 0; i < object.childCount(); ++i) AppendShape(*object.GetChild(i), shape);
}

}  // namespace

bool AutopilotWorldReader::SameShape(const engine::GameObject& top) {
  size_t at = 0;
  return MatchShape(top, m_shape, at) && at == m_shape.size();
}

void AutopilotWorldReader::CollectShape(const engine::GameObject& top) {
  m_shape.clear();
  AppendShape(top, m_shape);
}

void AutopilotWorldReader::ReadPlayer(const PlayerEntityLogic& player, int gold,
                                      AutopilotWorld& world) {
  world.playerPos = player.CachedTransform()->position();
  world.playerArea = player.Data().CurrAreaIndex;
  world.gold = gold;
  world.carriedNormal = player.GetItemRenderDataCount(ConfigPB::NorItem);
  world.carriedAdvanced = player.GetItemRenderDataCount(ConfigPB::AdvItem);
  world.full = !player.CheckMax(ConfigPB::NorItem);
}

void AutopilotWorldReader::ReadWorkstations(const MapEntityMgr& map, bool listsChanged,
                                            AutopilotWorld& world) {
  if (listsChanged) SyncAll(m_stationLists, kStationTypes, false, map);
  // In the lists' order: areas, halves, types, then registry order.
  for (ListCache& cache : m_stationLists)
    for (Entry& e : cache.entries) ReadEntry(e, map, world);
}

void AutopilotWorldReader::ReadEntry(Entry& e, const MapEntityMgr& map, AutopilotWorld& world) {
  EntityLogic* logic = e.logic.get();
  if (!logic || e.cls == StationClass::None) return;
  auto* base = static_cast<MapEntityLogicBase*>(logic);
  if (!base->entityData()) return;
  const int posId = base->PosId();
  if (posId != e.posId || !e.mark.get()) ResolveMark(e, posId, false, map);
  const MapEntityMark* mark = e.mark.get();
  const int area = base->AreaId();
  switch (e.cls) {
    case StationClass::NorMachine: {
      const auto* machine = static_cast<NorItemMachineLogic*>(logic);
      if (auto* s = AddAt(mark, e.getPoint, Kind::Machine, area, world))
        s->count = machine->GetItemCount();
      break;
    }
    case StationClass::AdvMachine: {
      const auto* adv = static_cast<AdvItemMachineLogic*>(logic);
      if (auto* s = AddAt(mark, e.getPoint, Kind::Machine, area, world)) {
        s->count = adv->GetOutItemCount();
        s->goods = Goods::Advanced;
      }
      if (auto* s = AddAt(mark, e.putPoint, Kind::ItemReceiver, area, world)) {
        s->count = adv->GetInItemCount();
        s->makesAdvanced = true;
        s->capacity = adv->entityData->maxNorItemCount;
      }
      break;
    }
    case StationClass::ItemHandler: {
      const auto* handler = static_cast<ItemHandlerLogic*>(logic);
      // Its index, since adding the staff below may move the list.
      size_t input = world.stations.size();
      if (auto* s = AddAt(mark, e.putPoint, Kind::ItemReceiver, area, world)) {
        s->count = handler->GetItemCount();
        s->goods = GoodsOf(handler->GetCostItemType());
      } else {
        input = SIZE_MAX;
      }
      const std::vector<engine::ObjectRef<IMakerStaff>>& seats = handler->GetArrMakerStaffLogic();
      int seated = 0, waitingForCoffee = 0;
      for (size_t i = 0; i < seats.size(); ++i) {
        IMakerStaff* staff = seats[i].get();
        if (!staff) continue;
        ++seated;
        const WorkerState state = staff->GetWorkerState();
        if (state == WorkerState::NeedCoffee) ++waitingForCoffee;
        ++world.makerStaff;
        if (state == WorkerState::BeLazy)
          AddLazyStaff(*staff, posId, static_cast<int>(i), area, world);
      }
      if (input != SIZE_MAX)
        world.stations[input].stalled = seated > 0 && waitingForCoffee == seated;
      if (auto* s = AddAt(mark, e.getPoint, Kind::MoneySource, area, world))
        s->count = handler->GetMoneyCount();
      break;
    }
    case StationClass::Vending: {
      const auto* vending = static_cast<VendingLogic*>(logic);
      if (auto* s = AddAt(mark, e.getPoint, Kind::MoneySource, area, world))
        s->count = vending->GetMoneyCount();
      AddAt(mark, e.buffPoint, Kind::UpgradePoint, area, world);
      break;
    }
    case StationClass::None:
    case StationClass::Other:
      break;
  }
}

void AutopilotWorldReader::ReadUpgradePoints(const MapEntityMgr& map, bool listsChanged,
                                             AutopilotWorld& world) {
  if (listsChanged) SyncAll(m_upgradeLists, kUpgradeStationTypes, true, map);
  for (ListCache& cache : m_upgradeLists) {
    for (Entry& e : cache.entries) {
      EntityLogic* logic = e.logic.get();
      if (!logic || e.cls == StationClass::None) continue;
      const int posId = static_cast<MapEntityLogicBase*>(logic)->PosId();
      // The trigger is a child of the mark: looked for again when the children change.
      const MapEntityMark* mark = e.mark.get();
      if (posId != e.posId || !mark || mark->transform()->childCount() != e.markChildren)
        ResolveMark(e, posId, true, map);
      const engine::Transform* point = e.mark.get() ? e.buffPoint.get() : nullptr;
      if (!point) continue;
      // The price is what its form showed last; the autopilot keeps that.
      AutopilotStation& s = world.stations.emplace_back();
      s.kind = Kind::UpgradePoint;
      s.id = posId;
      s.area = cache.area;
      s.spot = point->position();
    }
  }
}

void AutopilotWorldReader::ReadUnlockPoints(const MapEntityMgr& map, AutopilotWorld& world) {
  const MapEntityRoot* root = MapEntityRoot::Instance();
  if (!root) return;
  const DTAreaPos* table = DTAreaPos::Instance();
  const PosUnlockDataMgr& unlock = map.PosUnlock();
  const std::vector<engine::ObjectRef<MapUnLockUiBev>>& listed = root->arrMapUnLockUi;
  if (m_unlockListSize != listed.size()) {
    m_unlockListSize = listed.size();
    m_unlocks.resize(listed.size());
    for (size_t i = 0; i < listed.size(); ++i) m_unlocks[i] = {.index = i};
  }
  // Only through the registry: a point it has deleted is gone for good, as is one destroyed.
  // Targets are unique (the map's scene check), so the registry files a listed point as
  // itself, and once it has been seen to, the point's own deleted flag is the registry's answer.
  size_t kept = 0;
  for (size_t k = 0; k < m_unlocks.size(); ++k) {
    const MapUnLockUiBev* own = listed[m_unlocks[k].index].get();
    if (!own || own->IsDeleted()) continue;
    UnlockEntry& entry = m_unlocks[kept++];
    entry = m_unlocks[k];
    const MapUnLockUiBev* point = own;
    if (!entry.registered) {
      point = map.GetUnLockUi(own->targetPosId);
      entry.registered = point == own;
    }
    if (!point || !point->gameObject()->activeInHierarchy()) continue;
    if (point->bIsADUnlock && !point->bHasCanPlayAd) continue;
    const ConfigPB::AreaPos* row = table ? &table->GetAreaPos(point->targetPosId) : nullptr;
    if (row && !PartOpen(unlock, row->areaid(), row->isinadvarea())) continue;
    if (entry.tipPosId != point->targetPosId) {
      entry.tipPosId = point->targetPosId;
      entry.gain = GainOfPoint(point->targetPosId);
    }
    AutopilotStation& s = world.stations.emplace_back();
    s.kind = Kind::UnlockPoint;
    s.id = point->targetPosId;
    s.area = row ? row->areaid() : world.playerArea;
    s.spot = point->transform()->position();
    s.gain = row ? entry.gain : AutopilotStation::Gain::Support;
    s.price =
        point->bIsADUnlock ? 0 : point->goldUnLockInfo.needGold - point->goldUnLockInfo.currUseGold;
  }
  m_unlocks.resize(kept);
}

void AutopilotWorldReader::ReadAreaPoints(const PosUnlockDataMgr& unlock, AutopilotWorld& world) {
  const MapEntityRoot* root = MapEntityRoot::Instance();
  if (!root) return;
  for (const AreaUnlockBev* point : root->arrAreaUnlockBev) {
    if (!point) continue;
    const int area = point->areaIndex;
    if (area < 0 || area >= unlock.BigAreaCount()) continue;
    // An unlocked half's point has been destroyed: never look into it.
    if (unlock.IsUnlockArea(area, point->bIsAdv)) continue;
    if (point->IsUnlocking() || !point->gameObject()->activeInHierarchy()) continue;
    const int left = point->needCount - point->currUsedCount;
    AutopilotStation& s = world.stations.emplace_back();
    s.id = area;
    s.spot = point->transform()->position();
    if (point->bIsAdv) {
      // The advanced half opens after the normal half of the same area (a free normal half,
      // such as the first area's, is open from the start).
      if (!NormalHalfOpen(unlock, area)) {
        world.stations.pop_back();
        continue;
      }
      s.kind = Kind::AreaGoldPoint;
      s.area = area;
      // Earns only once its advanced machine is bought.
      s.gain = AutopilotStation::Gain::Support;
      s.price = left;
    } else {
      // The items handed over here come from the area before.
      s.kind = Kind::AreaItemPoint;
      s.area = area - 1;
      s.count = left;
    }
  }
}

}  // namespace game
