#include "game/autopilot/AutopilotWorldReader.h"

#include <cmath>
#include <cstdint>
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
const engine::Transform* UpgradeTriggerOf(const MapEntityMark& mark) {
  for (int i = 0; i < mark.transform()->childCount(); ++i) {
    const engine::Transform* child = mark.transform()->GetChild(i);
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

// Adds a station standing at the mark's sub-point; nothing when the mark lacks it.
AutopilotStation* AddAt(const MapEntityMark* mark, TransType point, Kind kind, int area,
                        AutopilotWorld& world) {
  if (!mark) return nullptr;
  const engine::Transform* ts = mark->GetTrans(point);
  if (!ts) return nullptr;
  AutopilotStation& s = world.stations.emplace_back();
  s.kind = kind;
  s.id = mark->posId;
  s.area = area;
  s.spot = ts->position();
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

}  // namespace

bool AutopilotWorldReader::Read(AutopilotWorld& world) {
  world.stations.clear();
  world.makerStaff = 0;
  GamePlayMgr* play = GamePlayMgr::Instance();
  PlayerEntityLogic* player = play ? play->GetPlayerEntityLogic() : nullptr;
  MapEntityMgr* map = MapEntityMgr::Instance();
  PlayerDataMgr* data = PlayerDataMgr::Instance();
  if (!player || !player->HasData() || !player->entityItemsRenderer || !map || !data) return false;
  ReadPlayer(*player, data->NormalDataMgr().GetGold(), world);
  ReadWorkstations(*map, world);
  ReadUnlockPoints(*map, world);
  ReadAreaPoints(data->PosUnlockDataMgr(), world);
  ReadUpgradePoints(*map, world);
  ReadGuideArrows(world);
  return true;
}

void AutopilotWorldReader::ReadGuideArrows(AutopilotWorld& world) {
  const MapEntityRoot* root = MapEntityRoot::Instance();
  if (!root) return;
  // Main thread only; kept between frames so a frame's read allocates nothing.
  static std::vector<GuideUiBeat*> beats;
  beats.clear();
  // The arrows stand under the map's guides; the rest of the map has none to show.
  const engine::Transform* guides = root->transform()->Find("Guides");
  (guides ? guides->gameObject() : root->gameObject())->GetComponentsInChildren(beats);
  for (const GuideUiBeat* beat : beats) {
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

void AutopilotWorldReader::ReadPlayer(const PlayerEntityLogic& player, int gold,
                                      AutopilotWorld& world) {
  world.playerPos = player.CachedTransform()->position();
  world.playerArea = player.Data().CurrAreaIndex;
  world.gold = gold;
  world.carriedNormal = player.GetItemRenderDataCount(ConfigPB::NorItem);
  world.carriedAdvanced = player.GetItemRenderDataCount(ConfigPB::AdvItem);
  world.full = !player.CheckMax(ConfigPB::NorItem);
}

void AutopilotWorldReader::ReadWorkstations(const MapEntityMgr& map, AutopilotWorld& world) {
  for (int area = 0; area < map.AreaCount(); ++area)
    for (bool adv : {false, true})
      for (EntityType type : kStationTypes)
        for (EntityLogic* logic : map.GetAreaEntityTypeLogics(area, adv, type))
          ReadLogic(map, logic, world);
}

void AutopilotWorldReader::ReadLogic(const MapEntityMgr& map, EntityLogic* logic,
                                     AutopilotWorld& world) {
  auto* base = dynamic_cast<MapEntityLogicBase*>(logic);
  if (!base || !base->entityData()) return;
  const MapEntityMark* mark = map.GetMark(base->PosId());
  const int area = base->AreaId();
  if (auto* machine = dynamic_cast<NorItemMachineLogic*>(logic)) {
    if (auto* s = AddAt(mark, TransType::PlayerGetItemTrigger, Kind::Machine, area, world))
      s->count = machine->GetItemCount();
  } else if (auto* adv = dynamic_cast<AdvItemMachineLogic*>(logic)) {
    if (auto* s = AddAt(mark, TransType::PlayerGetItemTrigger, Kind::Machine, area, world)) {
      s->count = adv->GetOutItemCount();
      s->goods = Goods::Advanced;
    }
    if (auto* s = AddAt(mark, TransType::PlayerPutItemTrigger, Kind::ItemReceiver, area, world)) {
      s->count = adv->GetInItemCount();
      s->makesAdvanced = true;
      s->capacity = adv->entityData->maxNorItemCount;
    }
  } else if (auto* handler = dynamic_cast<ItemHandlerLogic*>(logic)) {
    // Its index, since adding the staff below may move the list.
    size_t input = world.stations.size();
    if (auto* s = AddAt(mark, TransType::PlayerPutItemTrigger, Kind::ItemReceiver, area, world)) {
      s->count = handler->GetItemCount();
      s->goods = GoodsOf(handler->GetCostItemType());
    } else {
      input = SIZE_MAX;
    }
    const std::vector<engine::ObjectRef<IMakerStaff>>& seats = handler->GetArrMakerStaffLogic();
    int seated = 0, waitingForCoffee = 0;
    for (size_t i = 0; i < seats.size(); ++i) {
      if (!seats[i]) continue;
      ++seated;
      if (seats[i]->GetWorkerState() == WorkerState::NeedCoffee) ++waitingForCoffee;
      ++world.makerStaff;
      if (seats[i]->GetWorkerState() == WorkerState::BeLazy)
        AddLazyStaff(*seats[i], base->PosId(), static_cast<int>(i), area, world);
    }
    if (input != SIZE_MAX) world.stations[input].stalled = seated > 0 && waitingForCoffee == seated;
    if (auto* s = AddAt(mark, TransType::PlayerGetItemTrigger, Kind::MoneySource, area, world))
      s->count = handler->GetMoneyCount();
  } else if (auto* vending = dynamic_cast<VendingLogic*>(logic)) {
    if (auto* s = AddAt(mark, TransType::PlayerGetItemTrigger, Kind::MoneySource, area, world))
      s->count = vending->GetMoneyCount();
    AddAt(mark, TransType::BuffTrigger, Kind::UpgradePoint, area, world);
  }
}

void AutopilotWorldReader::ReadUpgradePoints(const MapEntityMgr& map, AutopilotWorld& world) {
  for (int area = 0; area < map.AreaCount(); ++area) {
    for (bool adv : {false, true}) {
      for (EntityType type : kUpgradeStationTypes) {
        for (EntityLogic* logic : map.GetAreaEntityTypeLogics(area, adv, type)) {
          auto* base = dynamic_cast<MapEntityLogicBase*>(logic);
          const MapEntityMark* mark = base ? map.GetMark(base->PosId()) : nullptr;
          const engine::Transform* point = mark ? UpgradeTriggerOf(*mark) : nullptr;
          if (!point) continue;
          // The price is what its form showed last; the autopilot keeps that.
          AutopilotStation& s = world.stations.emplace_back();
          s.kind = Kind::UpgradePoint;
          s.id = base->PosId();
          s.area = area;
          s.spot = point->position();
        }
      }
    }
  }
}

void AutopilotWorldReader::ReadUnlockPoints(const MapEntityMgr& map, AutopilotWorld& world) {
  const MapEntityRoot* root = MapEntityRoot::Instance();
  if (!root) return;
  const DTAreaPos* table = DTAreaPos::Instance();
  const PosUnlockDataMgr& unlock = map.PosUnlock();
  for (const MapUnLockUiBev* listed : root->arrMapUnLockUi) {
    // Only through the registry: a point it has deleted is gone for good.
    const MapUnLockUiBev* point = listed ? map.GetUnLockUi(listed->targetPosId) : nullptr;
    if (!point || !point->gameObject()->activeInHierarchy()) continue;
    if (point->bIsADUnlock && !point->bHasCanPlayAd) continue;
    const ConfigPB::AreaPos* row = table ? &table->GetAreaPos(point->targetPosId) : nullptr;
    if (row && !PartOpen(unlock, row->areaid(), row->isinadvarea())) continue;
    AutopilotStation& s = world.stations.emplace_back();
    s.kind = Kind::UnlockPoint;
    s.id = point->targetPosId;
    s.area = row ? row->areaid() : world.playerArea;
    s.spot = point->transform()->position();
    s.gain = row ? GainOfTip(row->unlocktip()) : AutopilotStation::Gain::Support;
    s.price =
        point->bIsADUnlock ? 0 : point->goldUnLockInfo.needGold - point->goldUnLockInfo.currUseGold;
  }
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
