#pragma once

#include <memory>
#include <vector>

#include "PbDataTable.pb.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/Math.h"
#include "support/TempDir.h"

namespace game {
class AreaItemRenderData;
class DTAreaInfo;
class DTBuff;
class DTItem;
class DTItemStack;
class DTPlayer;
class GamePlayMgr;
class PlayerDataMgr;
class PlayerEntityLogic;
}  // namespace game

namespace playertest {

// Table values of the player world.
//   areas 0 and 1; LeadingCapacity: area 0 levels 10 (Cost 5), 14; area 1 levels 6 (Cost 5), 8
//   LeadingCollect: area 0 200 ms, area 1 150 ms; LeadingCoffee: area 1 levels 2 (Cost 5), 3
//   ItemStack: NorMax 4 (area 0 level 0), 6 (area 0 level 1), 3 (area 1), NorSpace 1, AdvSpace 2
//   Item Size: [0.45, 0.45, 0.3] for every area and type
//   Player: MoveSpeed 500 (5 units/s), PlayerGiveItemSpeed 50 ms, fly speeds 10
constexpr int kArea0Capacity = 10;
constexpr int kArea0UpgradedCapacity = 14;
constexpr int kArea1Capacity = 6;
constexpr float kItemLength = 0.45f;
constexpr float kItemHeight = 0.3f;
constexpr float kPutInterval = 0.05f;
ConfigPB::Table MakePlayerTable();

// A headless application on a fresh device store, the shipped content, the player's tables,
// the player data manager and a scene with two areas (tests/game/player/fixtures/TwoAreas.json:
// area 0 inside x in (-10, 10), the border zone (10, 14), area 1 inside (14, 34); born points
// (0, 0, 2) and (24, 0, 2); an object "splash(Clone)"). ShowPlayer runs GamePlayMgr and the
// frames until the character is shown.
class PlayerWorld {
 public:
  PlayerWorld();
  ~PlayerWorld();
  PlayerWorld(const PlayerWorld&) = delete;
  PlayerWorld& operator=(const PlayerWorld&) = delete;

  game::PlayerEntityLogic& ShowPlayer();
  void RunFrames(int frames) { m_driver->RunFrames(frames); }
  void RunSeconds(double seconds) { m_driver->RunSeconds(seconds); }

  engine::Application& app() { return *m_app; }
  game::GamePlayMgr& gamePlay() { return *m_gamePlay; }
  game::PlayerDataMgr& playerData() { return *m_playerData; }
  game::PlayerEntityLogic& player() { return *m_player; }
  // A pooled goods or money record lying at `pos`, as a giver hands it over.
  static game::AreaItemRenderData* MakeRecord(ConfigPB::ItemType type,
                                              const engine::Vector3& pos = engine::Vector3(0.0f));

 private:
  testsupport::TempDir m_dir;
  ConfigPB::Table m_table;
  std::unique_ptr<engine::Application> m_app;
  std::unique_ptr<engine::HeadlessDriver> m_driver;
  std::unique_ptr<game::DTPlayer> m_dtPlayer;
  std::unique_ptr<game::DTAreaInfo> m_dtAreaInfo;
  std::unique_ptr<game::DTBuff> m_dtBuff;
  std::unique_ptr<game::DTItem> m_dtItem;
  std::unique_ptr<game::DTItemStack> m_dtItemStack;
  std::unique_ptr<game::PlayerDataMgr> m_playerData;
  std::unique_ptr<game::GamePlayMgr> m_gamePlay;
  game::PlayerEntityLogic* m_player = nullptr;
};

}  // namespace playertest
