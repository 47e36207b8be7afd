/*
 * Runs the bot's frame: the snapshot in m_world is refreshed, corrected with what the bot
 * remembers (blocks and upgrade prices), and then used to keep or replace the goal. The goal holds
 * a kind and an id, so its station is looked up again each frame, and the distance to it decides
 * between walking and standing. Both can give up, which clears the goal and blocks the station, so
 * a later frame chooses afresh.
 */
#include "game/autopilot/Autopilot.h"

#include <algorithm>

#include "engine/nav/NavSystem.h"
#include "game/autopilot/AutopilotPlanner.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerEntityLogic.h"

namespace game {

// The pointer is kept for later path searches, so a nav system passed here must outlive the bot.
Autopilot::Autopilot(engine::NavSystem* nav) : m_nav(nav) {
  m_world.stations.reserve(256);
  m_corners.reserve(256);
  m_blocks.reserve(32);
}

void Autopilot::Update(float deltaTime) {
  // Advances even when the read below fails, so blocks keep running out meanwhile.
  m_time += deltaTime;
  if (!m_reader.Read(m_world)) return;
  GamePlayMgr* play = GamePlayMgr::Instance();
  // While the tutorial walks the character the stick is not ours.
  if (play->GetPlayerEntityLogic()->InGuide) return;
  m_maxMakerStaff = std::max(m_maxMakerStaff, m_world.makerStaff);
  CountChanges();
  if (m_screen.ReadDue(deltaTime))
    OnScreen(m_screen.Read(m_goal.action == AutopilotGoal::Action::Upgrade, m_world.gold,
                           AutopilotPlanner::UpgradePriceCap(m_world)));
  // Comes after OnScreen, so an upgrade point just dealt with is already blocked when the goal is
  // chosen below.
  ApplyBlocks();
  for (AutopilotStation& s : m_world.stations)
    if (s.kind == AutopilotStation::Kind::UpgradePoint)
      if (const auto it = m_upgradePrices.find(s.id); it != m_upgradePrices.end())
        s.price = it->second;
  if (!AutopilotPlanner::StillValid(m_world, m_goal)) ChooseGoal();
  const AutopilotStation* station = AutopilotPlanner::Find(m_world, m_goal);
  if (!station) {
    Stop();
    return;
  }
  const float distance = AutopilotSteering::GroundDistance(m_world.playerPos, station->spot);
  const float reach = station->arriveRadius;
  // Leaving takes twice the arrival distance, so a small push does not restart the walk: with a
  // radius of 1.5 the bot arrives at 1.5 and walks again beyond 3.
  if (distance <= reach || (m_arrived && distance <= 2.0f * reach)) {
    StandAt(*station, deltaTime);
  } else {
    m_arrived = false;
    WalkTowards(m_world.playerPos, station->spot, deltaTime);
  }
}

// An upgrade form was dealt with: remember its price and leave the point for a while.
void Autopilot::OnScreen(const AutopilotScreen::UpgradeVisit& visit) {
  if (!visit.finished || m_goal.action != AutopilotGoal::Action::Upgrade) return;
  m_upgradePrices[m_goal.id] = visit.price;
  m_blocks.push_back({m_goal.kind, m_goal.id, m_time + kUpgradeRevisitSeconds});
  m_goal = {};
}

void Autopilot::ApplyBlocks() {
  std::erase_if(m_blocks, [this](const Block& b) { return b.until <= m_time; });
  for (const Block& b : m_blocks)
    for (AutopilotStation& s : m_world.stations)
      if (s.kind == b.kind && s.id == b.id) s.blocked = true;
}

void Autopilot::ChooseGoal() {
  m_goal = AutopilotPlanner::Choose(m_world);
  if (!m_goal.IsNone()) ++m_goalsChosen;
  m_steering.Clear();
  m_repathCd = 0.0f;
  // Negative means no distance measured yet; the first walking frame then sets it.
  m_bestDistance = -1.0f;
  m_stuckTime = 0.0f;
  m_idleTime = 0.0f;
  m_arrived = false;
  m_fingerprint = {};
}

void Autopilot::Abandon(float blockSeconds) {
  // The block copies the goal's kind and id, so it must be stored before the goal is cleared.
  m_blocks.push_back({m_goal.kind, m_goal.id, m_time + blockSeconds});
  ++m_goalsAbandoned;
  m_goal = {};
}

void Autopilot::WalkTowards(const engine::Vector3& pos, const engine::Vector3& spot,
                            float deltaTime) {
  const float distance = AutopilotSteering::GroundDistance(pos, spot);
  // Only a clear gain resets the stuck timer: from a best of 5.0, the distance must drop below
  // 4.7. Jitter or circling therefore still counts as stuck.
  if (m_bestDistance < 0.0f || distance < m_bestDistance - kProgressDistance) {
    m_bestDistance = distance;
    m_stuckTime = 0.0f;
  } else if ((m_stuckTime += deltaTime) > kStuckSeconds) {
    Abandon(kBlockSeconds);
    Stop();
    return;
  }
  m_repathCd -= deltaTime;
  if (m_repathCd <= 0.0f) {
    m_repathCd = kRepathSeconds;
    m_steering.Clear();
    if (m_nav && m_nav->HasMesh()) {
      const engine::NavPathStatus status = m_nav->FindPath(pos, spot, m_corners);
      // The way is shut (a locked area's wall): no use walking up to it.
      if (status == engine::NavPathStatus::Partial &&
          (m_corners.empty() ||
           AutopilotSteering::GroundDistance(m_corners.back(), spot) > kUnreachableDistance)) {
        Abandon(kUnreachableBlockSeconds);
        Stop();
        return;
      }
      if (status == engine::NavPathStatus::Complete || status == engine::NavPathStatus::Partial)
        m_steering.SetPath(m_corners);
    }
  }
  engine::Vector2 dir = m_steering.Steer(pos);
  // Past the path's end (a partial path, or none): head straight for the spot.
  if (dir == engine::Vector2(0.0f)) dir = AutopilotSteering::DirectionTo(pos, spot);
  GamePlayMgr::Instance()->RefreshPlayerMoveDir(dir);
  m_moving = true;
}

void Autopilot::StandAt(const AutopilotStation& station, float deltaTime) {
  if (!m_arrived) {
    m_arrived = true;
    m_idleTime = 0.0f;
    m_fingerprint = Take(station);
  }
  Stop();
  const Fingerprint now = Take(station);
  // Any change in gold, carried goods, or the station's count or price restarts the wait.
  if (now == m_fingerprint) {
    // An upgrade point whose form does not open (none for this area) is left for longer.
    if ((m_idleTime += deltaTime) > kNoProgressSeconds)
      Abandon(m_goal.action == AutopilotGoal::Action::Upgrade ? kUpgradeRevisitSeconds
                                                              : kBlockSeconds);
  } else {
    m_fingerprint = now;
    m_idleTime = 0.0f;
  }
}

void Autopilot::Stop() {
  // Sends one stop per walk, however many frames the bot then stands.
  if (!m_moving) return;
  m_moving = false;
  if (GamePlayMgr* play = GamePlayMgr::Instance()) play->StopPlayerMove();
}

// Counts net changes between calls: a stack going from 3 to 5 adds 2 collected, from 5 to 1 adds 4
// delivered. The first call only sets the baseline, and changes during tutorial frames are netted
// into the next call.
void Autopilot::CountChanges() {
  const int carried = m_world.carriedNormal + m_world.carriedAdvanced;
  if (m_hasLast) {
    m_itemsCollected += std::max(0, carried - m_lastCarried);
    m_itemsDelivered += std::max(0, m_lastCarried - carried);
    m_goldEarned += std::max(0, m_world.gold - m_lastGold);
  }
  m_hasLast = true;
  m_lastCarried = carried;
  m_lastGold = m_world.gold;
}

Autopilot::Fingerprint Autopilot::Take(const AutopilotStation& station) const {
  return {m_world.gold, m_world.carriedNormal, m_world.carriedAdvanced, station.count,
          station.price};
}

}  // namespace game
