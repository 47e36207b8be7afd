#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PbDataTable.pb.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "support/TempDir.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {
class DTAreaInfo;
class DTBuff;
class DTPlayer;
class MakerStaffEntityLogic;
class PlayerDataMgr;
class PosUnlockDataMgr;
class RestLogic;
}  // namespace game

namespace stafftest {

// Table values: areas 0 and 1; BuffEffectWorkersDispose 2000 ms in both areas (area 0 has a
// second level of 1000 ms, Cost 5).
constexpr float kMakeInterval = 2.0f;
constexpr float kUpgradedMakeInterval = 1.0f;
constexpr float kDt = 1.0f / 60.0f;

struct StaffSetup {
  int area = 0;
  float coffeeInterval = -1.0f;  // seconds; <= 0 off
  float beLazyInterval = -1.0f;
  // With a navigation agent (the staff walks); without, it dozes where it stands.
  bool agent = true;
};

// A headless application (content root tests/game/staff/fixtures/content, which holds the maker
// staff prefab Res/EntityRes/MakerStaff.json; entity group "Map") on a fresh device store with the
// player data manager, a scene from tests/game/staff/fixtures/RestRoom.json (a 40 x 40 walkable
// floor, a wall, a work seat "Desk" at the origin turned 90 degrees, a rest place mark with two
// seats at (2, 0, 8) and (4, 0, 8)) and the rest place shown on it. Maker staff are built in code
// with every named child and shown on the Desk seat; the application's frame drives them (a
// Procedure hook).
class StaffWorld {
 public:
  StaffWorld();
  ~StaffWorld();
  StaffWorld(const StaffWorld&) = delete;
  StaffWorld& operator=(const StaffWorld&) = delete;

  game::MakerStaffEntityLogic& ShowStaff(const StaffSetup& setup);
  // Bakes the navigation mesh from the scene's marks.
  void BakeNav();
  void RunFrames(int frames) { m_driver->RunFrames(frames); }
  void RunSeconds(double seconds) { m_driver->RunSeconds(seconds); }

  engine::Application& app() { return *m_app; }
  game::PlayerDataMgr& playerData() { return *m_playerData; }
  game::PosUnlockDataMgr& unlock();
  game::RestLogic& rest() { return *m_rest; }
  engine::Transform& desk() { return *m_desk; }
  engine::Material& ringMaterial() { return m_ring; }
  engine::GameObject* Child(game::MakerStaffEntityLogic& staff, const std::string& name) const;

 private:
  testsupport::TempDir m_dir;
  ConfigPB::Table m_table;
  std::unique_ptr<engine::Application> m_app;
  std::unique_ptr<engine::HeadlessDriver> m_driver;
  std::unique_ptr<game::DTPlayer> m_dtPlayer;
  std::unique_ptr<game::DTAreaInfo> m_dtAreaInfo;
  std::unique_ptr<game::DTBuff> m_dtBuff;
  std::unique_ptr<game::PlayerDataMgr> m_playerData;
  engine::Material m_ring{"Standard", "BelazyRing"};
  engine::Transform* m_desk = nullptr;
  game::RestLogic* m_rest = nullptr;
  std::vector<game::MakerStaffEntityLogic*> m_staff;
};

}  // namespace stafftest
