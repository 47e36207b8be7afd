#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "support/TempDir.h"

namespace engine {
class Collider;
namespace bt {
class BehaviorTree;
}
}  // namespace engine

namespace game {
class EntityLogic;
class GameLauncher;
class MapEntityMgr;
class PlayerDataMgr;
class PlayerEntityLogic;
}  // namespace game

namespace hiredstafftest {

// The whole game on the shipped content, headless, on a fresh data directory and a fixed seed,
// run into the game scene (the backend unreachable on a closed loopback port). Positions are
// opened as an unlock point opens them; the frames of the real application do the rest.
class HiredStaffWorld {
 public:
  static constexpr float kDt = 1.0f / 60.0f;

  explicit HiredStaffWorld(uint64_t seed = 7);
  ~HiredStaffWorld();
  HiredStaffWorld(const HiredStaffWorld&) = delete;
  HiredStaffWorld& operator=(const HiredStaffWorld&) = delete;

  // Launched into the game scene with the map built (false: the reason is in StartupError()).
  bool InGame() const;
  std::string StartupError() const;

  void RunFrames(int frames) { m_driver->RunFrames(frames); }
  void RunSeconds(double seconds) { m_driver->RunSeconds(seconds); }

  // Opens the position (saved and shown) and runs a frame so its entity is shown.
  void Unlock(int posId);
  // Opens an area half (its lock object goes away).
  void UnlockArea(int areaIndex, bool adv);
  // The shown logic of the position (null while not shown).
  game::EntityLogic* Logic(int posId) const;
  template <typename T>
  T* LogicAs(int posId) const {
    return dynamic_cast<T*>(Logic(posId));
  }
  // Shown entities of the logic type, in show order.
  template <typename T>
  std::vector<T*> Shown() const {
    std::vector<T*> out;
    for (game::EntityLogic* logic : ShownLogics())
      if (auto* t = dynamic_cast<T*>(logic)) out.push_back(t);
    return out;
  }
  std::vector<game::EntityLogic*> ShownLogics() const;

  game::MapEntityMgr& map() const;
  game::PlayerDataMgr& playerData() const;
  game::PlayerEntityLogic& player() const;
  // Puts the player at (x, 0, z) (no input: the joystick is never touched).
  void PlacePlayer(float x, float z);
  int ErrorLines() const;
  // Gives the staff member's BehaviorTree the tree `body` (the inside of one <BehaviorTree>,
  // built from the game's registered tasks) with "sharedSelfEntityLogic" set to the staff, and
  // starts it (restarting when it completes only when asked).
  engine::bt::BehaviorTree& UseTree(game::EntityLogic& staff, const std::string& body,
                                    bool restartWhenComplete = false);
  // The player character's collider (trigger volumes answer it).
  engine::Collider* PlayerCollider() const;

 private:
  testsupport::TempDir m_dir{"stackworks-hiredstaff"};
  std::unique_ptr<engine::Application> m_app;
  std::unique_ptr<game::GameLauncher> m_launcher;
  std::unique_ptr<engine::HeadlessDriver> m_driver;
};

}  // namespace hiredstafftest
