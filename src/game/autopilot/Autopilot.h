#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "game/autopilot/AutopilotGoal.h"
#include "game/autopilot/AutopilotScreen.h"
#include "game/autopilot/AutopilotSteering.h"
#include "game/autopilot/AutopilotWorld.h"
#include "game/autopilot/AutopilotWorldReader.h"

namespace engine {
class NavSystem;
}

namespace game {

// A bot that plays the running game the way a player does: it reads the map, picks a goal
// (AutopilotPlanner), walks there along the navigation mesh by pushing the joystick towards the
// next path corner (GamePlayMgr::RefreshPlayerMoveDir) and lets go of the stick on arrival
// (StopPlayerMove), so that the workstation or unlock point does its work while the player
// stands. It never touches game state directly. A station where nothing happens for a while,
// or that it cannot reach, is left alone for a while. Uses no clock but the frame times it is
// given and no randomness, so a run repeats exactly.
class Autopilot {
 public:
  // Paths are recomputed this often while walking (the player may have been moved).
  static constexpr float kRepathSeconds = 1.0f;
  // Standing at a station with nothing changing this long: give up on it.
  static constexpr float kNoProgressSeconds = 6.0f;
  // Walking without getting kProgressDistance closer this long: give up on it.
  static constexpr float kStuckSeconds = 5.0f;
  static constexpr float kProgressDistance = 0.3f;
  static constexpr float kBlockSeconds = 10.0f;
  // A path that ends farther than this from the spot cannot get there (a closed area).
  static constexpr float kUnreachableDistance = 1.0f;
  static constexpr float kUnreachableBlockSeconds = 30.0f;

  // `nav` finds the paths; without one (or without a mesh) the bot walks straight at goals.
  explicit Autopilot(engine::NavSystem* nav);

  // One frame: read the game, keep or change the goal, steer or stand.
  void Update(float deltaTime);

  const AutopilotGoal& Goal() const { return m_goal; }
  const AutopilotWorld& World() const { return m_world; }
  int64_t GoalsChosen() const { return m_goalsChosen; }
  int64_t GoalsAbandoned() const { return m_goalsAbandoned; }
  // Counted from frame to frame: goods that joined the carried stack, goods that left it
  // (handed over, or dropped at an area change) and gold gained (spending not subtracted).
  int64_t ItemsCollected() const { return m_itemsCollected; }
  int64_t ItemsDelivered() const { return m_itemsDelivered; }
  int64_t GoldEarned() const { return m_goldEarned; }
  // Most maker staff seen seated at once.
  int MaxMakerStaff() const { return m_maxMakerStaff; }
  // Upgrades bought by pressing their forms' buttons: in all, and by form name.
  int64_t UpgradesBought() const { return m_screen.UpgradesBought(); }
  const std::map<std::string, int64_t>& UpgradesByForm() const { return m_screen.UpgradesByForm(); }
  // An upgrade point is visited again this long after its form was closed at the earliest.
  static constexpr float kUpgradeRevisitSeconds = 45.0f;

 private:
  struct Block {
    AutopilotStation::Kind kind;
    int id;
    double until;
  };
  struct Fingerprint {
    int gold = 0, carriedNormal = 0, carriedAdvanced = 0, count = 0, price = 0;
    bool operator==(const Fingerprint&) const = default;
  };

  void ApplyBlocks();
  void OnScreen(const AutopilotScreen::UpgradeVisit& visit);
  void ChooseGoal();
  void Abandon(float blockSeconds);
  void WalkTowards(const engine::Vector3& pos, const engine::Vector3& spot, float deltaTime);
  void StandAt(const AutopilotStation& station, float deltaTime);
  void Stop();
  Fingerprint Take(const AutopilotStation& station) const;
  void CountChanges();

  engine::NavSystem* m_nav;
  AutopilotWorldReader m_reader;
  AutopilotWorld m_world;
  AutopilotGoal m_goal;
  AutopilotSteering m_steering;
  std::vector<engine::Vector3> m_corners;
  std::vector<Block> m_blocks;
  double m_time = 0.0;
  bool m_moving = false;
  float m_repathCd = 0.0f;
  float m_bestDistance = 0.0f;
  float m_stuckTime = 0.0f;
  float m_idleTime = 0.0f;
  bool m_arrived = false;
  Fingerprint m_fingerprint;
  int64_t m_goalsChosen = 0;
  int64_t m_goalsAbandoned = 0;
  int64_t m_itemsCollected = 0;
  int64_t m_itemsDelivered = 0;
  int64_t m_goldEarned = 0;
  bool m_hasLast = false;
  int m_lastCarried = 0;
  int m_lastGold = 0;
  int m_maxMakerStaff = 0;
  AutopilotScreen m_screen;
  // Upgrade point (position id) -> the price its form showed last (-1: at the last level).
  std::unordered_map<int, int> m_upgradePrices;
};

}  // namespace game
