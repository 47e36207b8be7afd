#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PbDataTable.pb.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

namespace game {
class AreaUnlockBev;
class DTAreaInfo;
class DTAreaPos;
class DTBuff;
class DTItem;
class DTItemStack;
class DTPlayer;
class GamePlayMgr;
class MapEntityMgr;
class MapUnLockUiBev;
class NormalDataMgr;
class PlayerDataMgr;
class PlayerEntityLogic;
class PosUnlockDataMgr;
}  // namespace game

namespace unlocktest {

// A position unlock point "Unlock<posId>" with a 2 x 2 x 2 trigger volume at `at`, its UI
// children (Progress, Remaining, Tip, PlayAd, NoAd, Cost) and the position's mark far away.
struct PointDef {
  PointDef(int id, std::vector<int> unlockCost, engine::Vector3 position)
      : posId(id), cost(std::move(unlockCost)), at(position) {}
  PointDef& ProducesNothing(bool value) {
    producesNothing = value;
    return *this;
  }
  PointDef& PlayerSpot(engine::Vector3 pos) {
    hasPlayerPos = true;
    playerPos = pos;
    return *this;
  }
  PointDef& Tip(std::string key) {
    tip = std::move(key);
    return *this;
  }

  int posId;
  std::vector<int> cost;  // UnLockCost
  engine::Vector3 at;
  bool producesNothing = false;  // PitchSpeed, PitchMoneySingleValue and PitchCostCount all 0
  bool hasPlayerPos = false;     // an unLockPlayerPos child "PlayerPos" at playerPos
  engine::Vector3 playerPos{0.0f};
  std::string tip;  // UnlockTip key
};

// An area unlock point "AreaUnlock<area><N|A>" with a 2 x 2 x 2 volume and `stages` stage
// objects "Stage<i>".
struct AreaPointDef {
  AreaPointDef(int area, bool adv, engine::Vector3 position, int stageCount = 0)
      : areaIndex(area), bIsAdv(adv), at(position), stages(stageCount) {}
  int areaIndex;
  bool bIsAdv;
  engine::Vector3 at;
  int stages;
};

// Area prices of the world (two areas).
struct Prices {
  int area0AdvGold = 150;
  int area1NormalItems = 5;
};

// A whole headless application on the device store in `dataDir` (kept between worlds, so a
// second world on the same directory is a restart), the shipped content, the player's tables,
// the player data manager, the shown player character and the map registry on a scene with
// the given points. Area 0 spans x in (-10, 10), area 1 (14, 34); the player is born at
// (0, 0, 2). Player table: MoveSpeed 500 (5 units/s), PlayerGiveItemSpeed 50 ms.
class UnlockWorld {
 public:
  static constexpr float kGiveInterval = 0.05f;

  UnlockWorld(const std::filesystem::path& dataDir, std::vector<PointDef> points,
              std::vector<AreaPointDef> areaPoints = {}, Prices prices = {});
  ~UnlockWorld();
  UnlockWorld(const UnlockWorld&) = delete;
  UnlockWorld& operator=(const UnlockWorld&) = delete;

  void RunFrames(int frames) { m_driver->RunFrames(frames); }
  void RunSeconds(double seconds) { m_driver->RunSeconds(seconds); }
  // Walks the player along `dir` for `seconds` (at 60 frames a second), then stops.
  void Walk(engine::Vector2 dir, float seconds);
  // Writes the save record to the device store (before a restart).
  void Save();
  // Gives the player `count` advanced items of area 0.
  void GiveAdvItems(int count);

  engine::Application& app() { return *m_app; }
  game::PlayerEntityLogic& player() { return *m_player; }
  game::PlayerDataMgr& playerData() { return *m_playerData; }
  game::NormalDataMgr& normal();
  game::PosUnlockDataMgr& unlock();
  game::MapEntityMgr& map() { return *m_map; }
  game::MapUnLockUiBev* Point(int posId) const;  // null once destroyed
  game::AreaUnlockBev* AreaPoint(int areaIndex, bool bIsAdv) const;
  engine::GameObject* Find(const std::string& path) const;
  engine::Vector3 PlayerPos() const;

 private:
  ConfigPB::Table MakeTable() const;
  std::string SceneJson() const;

  std::vector<PointDef> m_points;
  std::vector<AreaPointDef> m_areaPoints;
  Prices m_prices;
  ConfigPB::Table m_table;
  std::unique_ptr<engine::Application> m_app;
  std::unique_ptr<engine::HeadlessDriver> m_driver;
  std::unique_ptr<game::DTPlayer> m_dtPlayer;
  std::unique_ptr<game::DTAreaInfo> m_dtAreaInfo;
  std::unique_ptr<game::DTAreaPos> m_dtAreaPos;
  std::unique_ptr<game::DTBuff> m_dtBuff;
  std::unique_ptr<game::DTItem> m_dtItem;
  std::unique_ptr<game::DTItemStack> m_dtItemStack;
  std::unique_ptr<game::PlayerDataMgr> m_playerData;
  std::unique_ptr<game::GamePlayMgr> m_gamePlay;
  std::unique_ptr<game::MapEntityMgr> m_map;
  game::PlayerEntityLogic* m_player = nullptr;
};

}  // namespace unlocktest
