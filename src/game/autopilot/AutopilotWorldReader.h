#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/scene/ObjectRef.h"
#include "game/autopilot/AutopilotStation.h"
#include "game/autopilot/AutopilotWorld.h"
#include "game/map/EntityType.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class EntityLogic;
class GuideUiBeat;
class MapEntityMark;
class MapEntityMgr;
class MapEntityRoot;
class MapUnLockUiBev;
class PlayerEntityLogic;
class PosUnlockDataMgr;

// Reads what a player could see on screen into an AutopilotWorld: the carried stack and gold,
// the workstations that are open (how many goods or money items lie there), and the unlock
// points that show (with what is still to pay). Stations come in a fixed order (areas, halves,
// types, then registry order), so the same game state reads the same way every time.
// Workstation kinds that are not in the running game are simply not found.
//
// What does not change from frame to frame is worked out once and kept by reference: what kind
// of station each registered logic is and where its points stand (again when a registry list
// or a logic's position changes), an unlock point's registration and what its tip says, and the
// tutorial arrows under the map's guides (again when that part of the tree changes). What
// changes is read every time: goods, money, staff, prices, gates, what shows. A reader that
// keeps its caches reads the same world as a new one.
class AutopilotWorldReader {
 public:
  // Fills `world` (its station list keeps its storage). False while the game is not running
  // (no player, registry or player data yet).
  bool Read(AutopilotWorld& world);

 private:
  enum class StationClass : uint8_t { None, NorMachine, AdvMachine, ItemHandler, Vending, Other };
  // One registered logic as resolved: its class, its mark and the mark's points it uses.
  struct Entry {
    engine::ObjectRef<EntityLogic> logic;
    StationClass cls = StationClass::None;
    int posId = 0;
    engine::ObjectRef<MapEntityMark> mark;
    int markChildren = 0;
    engine::ObjectRef<engine::Transform> getPoint, putPoint, buffPoint;
  };
  // One registry list (area, half, entity type) as it was when its entries were resolved.
  struct ListCache {
    int area = 0;
    std::vector<engine::ObjectRef<EntityLogic>> seen;
    std::vector<Entry> entries;
  };
  // One listed unlock point not gone yet (its index in the map root's list): whether the
  // registry was seen to file it as itself (then its own deleted flag is the registry's
  // answer), and what its tip says it adds.
  struct UnlockEntry {
    size_t index = 0;
    bool registered = false;
    int tipPosId = -1;
    AutopilotStation::Gain gain = AutopilotStation::Gain::Support;
  };

  void Reset(const MapEntityMgr* map, const MapEntityRoot* root);
  void Synced(std::vector<ListCache>& lists, size_t index,
              const std::vector<engine::ObjectRef<EntityLogic>>& list, bool upgrades,
              const MapEntityMgr& map);
  // Every list of these types, areas and halves in turn, into `lists` in that order.
  void SyncAll(std::vector<ListCache>& lists, std::span<const EntityType> types, bool upgrades,
               const MapEntityMgr& map);
  static void Resolve(Entry& e, bool upgrades, const MapEntityMgr& map);
  static void ResolveMark(Entry& e, int posId, bool upgrades, const MapEntityMgr& map);

  static void ReadPlayer(const PlayerEntityLogic& player, int gold, AutopilotWorld& world);
  // `listsChanged`: the registry's lists changed since the last read.
  void ReadWorkstations(const MapEntityMgr& map, bool listsChanged, AutopilotWorld& world);
  static void ReadEntry(Entry& e, const MapEntityMgr& map, AutopilotWorld& world);
  void ReadUnlockPoints(const MapEntityMgr& map, AutopilotWorld& world);
  static void ReadAreaPoints(const PosUnlockDataMgr& unlock, AutopilotWorld& world);
  // The upgrade points of the shown HR, manager and coffee upgrade stations (unpriced: the
  // price is read on their forms).
  void ReadUpgradePoints(const MapEntityMgr& map, bool listsChanged, AutopilotWorld& world);
  // The tutorial's arrows that show on screen now (the bouncing pointers of the map).
  void ReadGuideArrows(AutopilotWorld& world);
  // Whether the tree under `top` is still the one the arrows were collected from (the same
  // objects in the same order, with as many components each).
  bool SameShape(const engine::GameObject& top);
  void CollectShape(const engine::GameObject& top);

  // What the caches were filled from (the manager only compared, never followed).
  const MapEntityMgr* m_map = nullptr;
  engine::ObjectRef<const MapEntityRoot> m_root;
  int m_areaCount = -1;
  static constexpr uint64_t kUnknownVersion = ~uint64_t{0};
  uint64_t m_listsVersion = kUnknownVersion;
  std::vector<ListCache> m_stationLists;
  std::vector<ListCache> m_upgradeLists;
  std::vector<UnlockEntry> m_unlocks;  // in list order
  size_t m_unlockListSize = 0;
  engine::ObjectRef<const engine::GameObject> m_arrowTop;
  std::vector<engine::ObjectRef<GuideUiBeat>> m_beats;
  // Instance id and component count of m_arrowTop and every object under it, depth first.
  std::vector<uint64_t> m_shape;
  std::vector<GuideUiBeat*> m_scratchBeats;
};

}  // namespace game
