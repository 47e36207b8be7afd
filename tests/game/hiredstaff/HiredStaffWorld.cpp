/*
 * Boots the whole game without a window and gives tests the handles to steer it. The constructor
 * runs frames until the player exists or startup fails, and the helpers then change the game's
 * state and run a few more frames so the change shows. The accessors dereference the game's
 * singletons unchecked, so a test must see InGame() return true before it uses them. The logs,
 * paths and game state are shared by the process, so the destructor resets them for the next
 * world.
 */
#include "HiredStaffWorld.h"
#include "support/TutorialDone.h"

#include <optional>

#include <gtest/gtest.h>

#include "engine/bt/BehaviorTree.h"
#include "engine/bt/TreeLoader.h"
#include "engine/core/DevicePerformance.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Screen.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/Localization.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Transform.h"
#include "game/backend/ClientConfig.h"
#include "game/backend/Globe.h"
#include "game/map/MapEntityMgr.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/procedure/GameLauncher.h"
#include "game/procedure/ProcedureTestGame.h"
#include "support/HeadlessGameProcess.h"

namespace hiredstafftest {

HiredStaffWorld::HiredStaffWorld(uint64_t seed) {
  testsupport::ResetGameProcessState();
  engine::ApplicationOptions options;
  options.dataDir = m_dir.path();
  options.contentRoot = testsupport::BuildContentRoot();
  options.seed = seed;
  options.headless = true;
  options.consoleLog = false;
  m_app = std::make_unique<engine::Application>(options);
  // The staff's tests watch the forms and the character themselves: the first start's tutorial
  // would take the character and open its tips.
  testsupport::StoreTutorialDoneRecord(*m_app->Services().keyValues);
  game::GameLaunchOptions launch;
  launch.clientConfig = testsupport::OfflineClientConfig();
  m_launcher = std::make_unique<game::GameLauncher>(*m_app, std::move(launch));
  m_driver = std::make_unique<engine::HeadlessDriver>(*m_app, kDt);
  // Ends on success, on a startup error, or after 2000 frames. The last leaves InGame() false with
  // an empty error text, so tests assert InGame() rather than look for an error.
  for (int frame = 0; frame < 2000 && !InGame() && m_launcher->StartupError().empty(); ++frame)
    m_driver->RunFrames(1);
  // The first frames of the game scene show the positions that are open from the start.
  m_driver->RunFrames(5);
}

// Tears down in reverse order of building: the driver and the launcher both refer to the
// application, so they go before it. The log and paths are reset only once nothing of the game is
// left to use them.
HiredStaffWorld::~HiredStaffWorld() {
  m_driver.reset();
  m_app->Quit();
  m_launcher.reset();
  m_app.reset();
  engine::Log::Shutdown();
  engine::Paths::Reset();
  testsupport::ResetGameProcessState();
}

// The player is checked last, after the singletons it is reached through, since it can still be
// absent when they exist.
bool HiredStaffWorld::InGame() const {
  return m_launcher->IsIn<game::ProcedureTestGame>() && game::MapEntityMgr::Instance() &&
         game::GamePlayMgr::Instance() && game::GamePlayMgr::Instance()->GetPlayerEntityLogic();
}

std::string HiredStaffWorld::StartupError() const {
  return m_launcher->StartupError();
}

// Records the unlock in the player's data first, then opens the position on the map. The two
// frames let its entities appear, so a test can look for them straight after.
void HiredStaffWorld::Unlock(int posId) {
  playerData().PosUnlockDataMgr().UnlockPos(posId);
  map().UnLockPos(posId);
  m_driver->RunFrames(2);
}

void HiredStaffWorld::UnlockArea(int areaIndex, bool adv) {
  playerData().PosUnlockDataMgr().UnlockArea(areaIndex, adv);
  map().UnlockArea(areaIndex, adv);
  m_driver->RunFrames(2);
}

game::EntityLogic* HiredStaffWorld::Logic(int posId) const {
  return map().GetMapPosEntityLogic(posId);
}

// Leaves out entities that are not of the game's own logic type and those loaded but not available
// at the moment.
std::vector<game::EntityLogic*> HiredStaffWorld::ShownLogics() const {
  std::vector<engine::EntityLogic*> all;
  game::GameEntry::Entity().GetAllLoadedEntities(all);
  std::vector<game::EntityLogic*> out;
  for (engine::EntityLogic* logic : all)
    if (auto* g = dynamic_cast<game::EntityLogic*>(logic); g && g->Available()) out.push_back(g);
  return out;
}

game::MapEntityMgr& HiredStaffWorld::map() const {
  return *game::MapEntityMgr::Instance();
}

game::PlayerDataMgr& HiredStaffWorld::playerData() const {
  return *game::PlayerDataMgr::Instance();
}

game::PlayerEntityLogic& HiredStaffWorld::player() const {
  return *game::GamePlayMgr::Instance()->GetPlayerEntityLogic();
}

// Puts the player at height 0 and runs one frame, so the game has seen the move when this returns.
void HiredStaffWorld::PlacePlayer(float x, float z) {
  player().CachedTransform()->SetPosition(engine::Vector3(x, 0.0f, z));
  m_driver->RunFrames(1);
}

// Takes only the inner nodes, such as a single MoveToTarget, and wraps them in the root the loader
// expects. The staff must already carry a behavior tree component, whose tree is replaced.
engine::bt::BehaviorTree& HiredStaffWorld::UseTree(game::EntityLogic& staff,
                                                   const std::string& body,
                                                   bool restartWhenComplete) {
  const std::string xml =
      "<root BTCPP_format=\"4\"><BehaviorTree ID=\"Test\">" + body + "</BehaviorTree></root>";
  engine::bt::TreeLoadResult loaded = engine::bt::TreeLoader::Parse(xml, "test.xml");
  EXPECT_TRUE(loaded.ok()) << loaded.error.ToString();
  auto* tree = staff.GetComponent<engine::bt::BehaviorTree>();
  // The old tree is stopped before it is swapped out, and the staff's own logic is set on the new
  // one before it starts, so its first tick can find it.
  tree->DisableBehavior();
  tree->SetTree(std::move(loaded.tree));
  tree->restartWhenComplete = restartWhenComplete;
  tree->SetVariableValue<game::EntityLogic*>("sharedSelfEntityLogic", &staff);
  tree->EnableBehavior();
  return *tree;
}

engine::Collider* HiredStaffWorld::PlayerCollider() const {
  return player().GetComponent<engine::Collider>();
}

// The count covers the whole log, so a test interested in one step compares it with a value taken
// before.
int HiredStaffWorld::ErrorLines() const {
  return engine::Log::ErrorCount();
}

}  // namespace hiredstafftest
