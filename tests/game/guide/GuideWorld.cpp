/*
 * Turns a chosen point of the tutorial into a save record, launches the headless game from it and
 * steps that game frame by frame. RecordBefore filters a late-game record, and the constructor
 * puts the result into the key-value store before the launcher starts. Game time moves only in
 * RunFrames, so waiting, walking and unlocking all go through it and share its clock. The
 * accessors dereference the game's singletons, so check InGame before using them. StoredRecord
 * reads back the same store key the constructor filled.
 */
#include "GuideWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "../datatable/ShippedTable.h"

#include "engine/core/DevicePerformance.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Screen.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/Localization.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/Transform.h"
#include "game/autopilot/Autopilot.h"
#include "game/autopilot/AutopilotWorldReader.h"
#include "game/backend/ClientConfig.h"
#include "game/backend/Globe.h"
#include "game/map/MapEntityMgr.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/Base64.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/LateGameRecord.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameLauncher.h"
#include "game/procedure/ProcedureTestGame.h"
#include "support/HeadlessGameProcess.h"

namespace guidetest {

Msg::PlayerData RecordBefore(Msg::GuideType guide, const std::set<int>& positions,
                             const std::vector<AreaPart>& parts, int gold) {
  const ConfigPB::Table table = datatabletest::ShippedTable();
  Msg::PlayerData late;
  std::string error;
  EXPECT_TRUE(game::LateGameRecord::Build(table, late, &error)) << error;
  // A position with fewer than two unlock costs counts as open from the start, so the caller need
  // not list it.
  std::set<int> openFromStart;
  for (const ConfigPB::AreaPos& pos : table.areapos())
    if (pos.unlockcost_size() < 2) openFromStart.insert(pos.posid());

  Msg::PlayerData record;
  record.mutable_normaldata()->set_goldcount(gold);
  record.mutable_normaldata()->set_totalgold(gold);
  Msg::PosUnlockData& unlocks = *record.mutable_posunlockdata();
  for (int posId : late.posunlockdata().listunlockpos()) {
    const bool open = positions.contains(posId);
    if (!open && !openFromStart.contains(posId)) continue;
    const ConfigPB::AreaPos* row = nullptr;
    for (const ConfigPB::AreaPos& pos : table.areapos())
      if (pos.posid() == posId) row = &pos;
    // Area 0's normal half counts as open without being listed in `parts`. A position open from
    // the start in area 1's normal half is kept only with {1, false} in `parts`, while one named
    // in `positions` is kept whatever the parts say.
    const bool partOpen = (row->areaid() == 0 && !row->isinadvarea()) ||
                          std::any_of(parts.begin(), parts.end(), [&](const AreaPart& p) {
                            return p.area == row->areaid() && p.adv == row->isinadvarea();
                          });
    if (!open && !partOpen) continue;
    unlocks.add_listunlockpos(posId);
  }
  // Payments are copied for the named positions only; those open from the start get no payment
  // entry.
  for (const Msg::OnePosUnlockUsedGold& paid : late.posunlockdata().listposusegold())
    if (positions.contains(paid.posid())) *unlocks.add_listposusegold() = paid;
  for (const Msg::AreaUnLock& part : late.posunlockdata().listareaunlock()) {
    const bool open = std::any_of(parts.begin(), parts.end(), [&](const AreaPart& p) {
      return p.area == part.areaindex() && p.adv == part.isadvarea();
    });
    if (open) *unlocks.add_listareaunlock() = part;
  }
  for (int area = 0; area < table.areainfo_size(); ++area) unlocks.add_listrestlockaskcount(0);
  // Skipping `guide` leaves it as the one guide in this range that can still run. A value outside
  // the range marks them all finished.
  for (int g = Msg::NewBie; g < Msg::Max; ++g)
    if (g != guide) record.mutable_guidedata()->add_listfinishguide(static_cast<Msg::GuideType>(g));
  return record;
}

GuideWorld::GuideWorld(const Msg::PlayerData& record, uint64_t seed) {
  testsupport::ResetGameProcessState();
  engine::ApplicationOptions options;
  options.dataDir = m_dir.path();
  options.contentRoot = testsupport::BuildContentRoot();
  options.seed = seed;
  options.headless = true;
  options.consoleLog = false;
  m_app = std::make_unique<engine::Application>(options);
  // The record must be in the store before the launcher is created, so that the launch finds it as
  // an existing save.
  m_app->Services().keyValues->SetString(game::PlayerDataMgr::kPlayerDataKey,
                                         game::Base64::Encode(record.SerializeAsString()));
  game::GameLaunchOptions launch;
  launch.clientConfig = testsupport::OfflineClientConfig();
  m_launcher = std::make_unique<game::GameLauncher>(*m_app, std::move(launch));
  m_driver = std::make_unique<engine::HeadlessDriver>(*m_app, kDt);
  // Launching ends in the game scene, with a startup error, or after 2000 frames, about 33 s of
  // game time. The constructor reports no failure itself, and these frames count in Now(), so the
  // clock is already past zero when a test begins.
  for (int frame = 0; frame < 2000 && !InGame() && m_launcher->StartupError().empty(); ++frame)
    RunFrames(1);
  RunFrames(5);
}

GuideWorld::~GuideWorld() {
  // The hook holds a plain pointer to the bot, so it goes first. The driver and the launcher were
  // built on the application and are released before it.
  if (m_autopilot) m_app->RemoveHook(m_autopilotHook);
  m_autopilot.reset();
  m_driver.reset();
  m_app->Quit();
  m_launcher.reset();
  m_app.reset();
  engine::Log::Shutdown();
  engine::Paths::Reset();
  testsupport::ResetGameProcessState();
}

bool GuideWorld::InGame() const {
  return m_launcher->IsIn<game::ProcedureTestGame>() && game::MapEntityMgr::Instance() &&
         game::GamePlayMgr::Instance() && game::GamePlayMgr::Instance()->GetPlayerEntityLogic();
}

std::string GuideWorld::StartupError() const {
  return m_launcher->StartupError();
}

void GuideWorld::RunFrames(int frames) {
  // The clock advances by the frames the driver reports, not by those asked for.
  const int ran = static_cast<int>(m_driver->RunFrames(frames));
  m_now += ran * static_cast<double>(kDt);
}

double GuideWorld::RunUntil(const std::function<bool()>& done, double seconds) {
  const double start = m_now;
  // The condition is checked once before each frame, so one that already holds returns 0 without a
  // frame, and a condition that ticks something itself ticks once per frame. The check after the
  // loop catches one met by the last frame.
  while (m_now - start < seconds) {
    if (done()) return m_now - start;
    RunFrames(1);
  }
  return done() ? m_now - start : -1.0;
}

void GuideWorld::StartAutopilot() {
  if (m_autopilot) return;
  m_autopilot = std::make_unique<game::Autopilot>(m_app->Services().nav);
  game::Autopilot* bot = m_autopilot.get();
  m_autopilotHook =
      m_app->AddHook(engine::FrameStep::SceneUpdate, [bot](float dt, float) { bot->Update(dt); });
}

void GuideWorld::StopAutopilot() {
  if (!m_autopilot) return;
  m_app->RemoveHook(m_autopilotHook);
  m_autopilot.reset();
  game::GamePlayMgr::Instance()->StopPlayerMove();
}

bool GuideWorld::WalkTo(const engine::Vector3& target, double seconds) {
  constexpr float kThere = 0.3f;
  game::GamePlayMgr& play = *game::GamePlayMgr::Instance();
  std::vector<engine::Vector3> corners;
  const double start = m_now;
  while (m_now - start < seconds) {
    const engine::Vector3 at = player().transform()->position();
    const engine::Vector2 left(target.x - at.x, target.z - at.z);
    if (glm::length(left) < kThere) {
      play.StopPlayerMove();
      RunFrames(1);
      return true;
    }
    // The straight line serves when the path gives no usable corner. It is at least 0.3 long here,
    // so normalizing it is well defined.
    engine::Vector2 dir = left;
    corners.clear();
    m_app->Services().nav->FindPath(at, target, corners);
    for (const engine::Vector3& corner : corners) {
      const engine::Vector2 to(corner.x - at.x, corner.z - at.z);
      // Corners closer than 0.15 are passed over, such as a first corner at the character's own
      // feet, which would give no direction. The path is searched again each frame from where the
      // character now stands.
      if (glm::length(to) >= kThere * 0.5f) {
        dir = to;
        break;
      }
    }
    play.RefreshPlayerMoveDir(glm::normalize(dir));
    RunFrames(1);
  }
  play.StopPlayerMove();
  return false;
}

std::optional<engine::Vector3> GuideWorld::StationSpot(int posId, int kind) const {
  game::AutopilotWorld seen;
  game::AutopilotWorldReader().Read(seen);
  for (const game::AutopilotStation& s : seen.stations)
    if (s.id == posId && static_cast<int>(s.kind) == kind) return s.spot;
  return std::nullopt;
}

void GuideWorld::Unlock(int posId) {
  // The saved data changes first, then the map; two frames let the running game take up the
  // change.
  playerData().PosUnlockDataMgr().UnlockPos(posId);
  map().UnLockPos(posId);
  RunFrames(2);
}

void GuideWorld::UnlockArea(int areaIndex, bool adv) {
  playerData().PosUnlockDataMgr().UnlockArea(areaIndex, adv);
  map().UnlockArea(areaIndex, adv);
  RunFrames(2);
}

game::MapEntityMgr& GuideWorld::map() const {
  return *game::MapEntityMgr::Instance();
}

game::PlayerDataMgr& GuideWorld::playerData() const {
  return *game::PlayerDataMgr::Instance();
}

game::GuideDataMgr& GuideWorld::guides() const {
  return playerData().GuideDataMgr();
}

game::PlayerEntityLogic& GuideWorld::player() const {
  return *game::GamePlayMgr::Instance()->GetPlayerEntityLogic();
}

Msg::PlayerData GuideWorld::StoredRecord() const {
  Msg::PlayerData record;
  std::string bytes;
  const std::string text =
      m_app->Services().keyValues->GetString(game::PlayerDataMgr::kPlayerDataKey);
  // Text that does not decode leaves the record empty. The store can lag behind the live data, so
  // run some frames after a change before reading it.
  if (game::Base64::Decode(text, bytes)) record.ParseFromString(bytes);
  return record;
}

}  // namespace guidetest
