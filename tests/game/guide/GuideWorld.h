#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PlayerData.pb.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/Math.h"
#include "support/TempDir.h"

namespace game {
class Autopilot;
class GameLauncher;
class GuideDataMgr;
class MapEntityMgr;
class PlayerDataMgr;
class PlayerEntityLogic;
}  // namespace game

namespace guidetest {

struct AreaPart {
  int area;
  bool adv;
};

// A record of the shipped map with only `positions` (and the positions open from the start)
// unlocked and paid for, only `parts` of the areas opened, no upgrades, `gold`, and every
// guide but `guide` finished, so nothing else of the tutorial runs.
Msg::PlayerData RecordBefore(Msg::GuideType guide, const std::set<int>& positions,
                             const std::vector<AreaPart>& parts, int gold);

// The whole game on the build's content, headless through the real frame loop, started from
// the save record given (as a player's device would hold it), on a fresh data directory and a
// fixed seed, the backend unreachable on a closed loopback port. Positions and area parts open
// the way their unlock points open them; with the autopilot on, a bot plays through the
// joystick, following the tutorial's arrows as a player does.
class GuideWorld {
 public:
  static constexpr float kDt = 1.0f / 60.0f;

  explicit GuideWorld(const Msg::PlayerData& record, uint64_t seed = 3);
  ~GuideWorld();
  GuideWorld(const GuideWorld&) = delete;
  GuideWorld& operator=(const GuideWorld&) = delete;

  // Launched into the game scene with the map built and the character shown.
  bool InGame() const;
  std::string StartupError() const;

  void RunFrames(int frames);
  // Frames until `done` holds or `seconds` of game time have passed; the game time it took
  // (negative when it never held).
  double RunUntil(const std::function<bool()>& done, double seconds);
  double Now() const { return m_now; }

  // The bot plays from the next frame on; stopped, it lets go of the stick.
  void StartAutopilot();
  void StopAutopilot();

  // Walks the character to (x, z) with the joystick along the navigation mesh's path and lets
  // go of the stick there; false when it is not there within `seconds`.
  bool WalkTo(const engine::Vector3& target, double seconds);
  // Where a player stands to use the position's station of that kind (the bot's reading of
  // the map: a machine's pick-up, a workbench's drop), or nothing.
  std::optional<engine::Vector3> StationSpot(int posId, int kind) const;

  // Opens the position (saved, shown) and the area part, as their unlock points do.
  void Unlock(int posId);
  void UnlockArea(int areaIndex, bool adv);

  game::MapEntityMgr& map() const;
  game::PlayerDataMgr& playerData() const;
  game::GuideDataMgr& guides() const;
  game::PlayerEntityLogic& player() const;
  engine::Application& app() { return *m_app; }

  // The record in the device store (what the next start would load).
  Msg::PlayerData StoredRecord() const;

 private:
  testsupport::TempDir m_dir{"stackworks-guide"};
  std::unique_ptr<engine::Application> m_app;
  std::unique_ptr<game::GameLauncher> m_launcher;
  std::unique_ptr<engine::HeadlessDriver> m_driver;
  std::unique_ptr<game::Autopilot> m_autopilot;
  engine::Application::HookId m_autopilotHook{};
  double m_now = 0.0;
};

}  // namespace guidetest
