#pragma once

#include "game/autopilot/AutopilotWorld.h"
#include "game/map/EntityType.h"

namespace game {

class EntityLogic;
class MapEntityMgr;
class PlayerEntityLogic;
class PosUnlockDataMgr;

// Reads what a player could see on screen into an AutopilotWorld: the carried stack and gold,
// the workstations that are open (how many goods or money items lie there), and the unlock
// points that show (with what is still to pay). Stations come in a fixed order (areas, halves,
// types, then registry order), so the same game state reads the same way every time.
// Workstation kinds that are not in the running game are simply not found.
class AutopilotWorldReader {
 public:
  // Fills `world` (its station list keeps its storage). False while the game is not running
  // (no player, registry or player data yet).
  static bool Read(AutopilotWorld& world);

 private:
  static void ReadPlayer(const PlayerEntityLogic& player, int gold, AutopilotWorld& world);
  static void ReadWorkstations(const MapEntityMgr& map, AutopilotWorld& world);
  static void ReadLogic(const MapEntityMgr& map, EntityLogic* logic, AutopilotWorld& world);
  static void ReadUnlockPoints(const MapEntityMgr& map, AutopilotWorld& world);
  static void ReadAreaPoints(const PosUnlockDataMgr& unlock, AutopilotWorld& world);
  // The upgrade points of the shown HR, manager and coffee upgrade stations (unpriced: the
  // price is read on their forms).
  static void ReadUpgradePoints(const MapEntityMgr& map, AutopilotWorld& world);
  // The tutorial's arrows that show on screen now (the bouncing pointers of the map).
  static void ReadGuideArrows(AutopilotWorld& world);
};

}  // namespace game
