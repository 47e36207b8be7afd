// The whole launch chain, headless, against the real local game service: from the entrance
// procedure to the running game, with the timing marks in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "LaunchWorld.h"
#include "PlayerData.pb.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/Localization.h"
#include "engine/framework/ProcedureManager.h"
#include "engine/framework/SceneManager.h"
#include "engine/framework/SettingStore.h"
#include "engine/nav/NavSystem.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIManager.h"
#include "game/backend/ClientConfig.h"
#include "game/backend/Globe.h"
#include "game/camera/CameraFollow.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/MapEntityRoot.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/ItemInstanceAssets.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/Base64.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/procedure/GameLauncher.h"
#include "game/procedure/ProcedureLaunch.h"
#include "game/procedure/ProcedureLoadDataTable.h"
#include "game/procedure/ProcedureTestGame.h"
#include "support/ServiceLauncher.h"
#include "support/TempDir.h"

using engine::Language;
using game::Globe;
using proceduretest::BuildContentRoot;
using proceduretest::LaunchWorld;

namespace {

namespace fs = std::filesystem;

// The service's versionCheck answer in the shipped configuration.
constexpr int kShippedInterval = 120;
constexpr int kShippedIntervalNewUser = 180;

// stackworks-service of this build on a free loopback port, answering from a copy of the
// shipped client configuration (same signing key as the game's).
class LocalService {
 public:
  explicit LocalService(const std::vector<std::string>& extraArgs = {}, int abTestLocal = 0) {
    const fs::path shipped = BuildContentRoot() / "config";
    fs::copy_file(shipped / "sign.key", m_dir / "sign.key");
    nlohmann::json config = nlohmann::json::parse(std::ifstream(shipped / "client.json"));
    config["versionCheck"]["AbTest_Local"] = abTestLocal;
    std::ofstream(m_dir / "client.json") << config.dump(2);

    testsupport::ServiceLauncher::Options options;
    options.executable = fs::path(STACKWORKS_BINARY_DIR) / "service" / "stackworks-service";
    options.args = {"--listen", "127.0.0.1:0",
                    "--db",     (m_dir / "service.db").string(),
                    "--config", (m_dir / "client.json").string(),
                    "--quiet"};
    options.args.insert(options.args.end(), extraArgs.begin(), extraArgs.end());
    options.outputFile = m_dir / "service.out";
    options.unsetEnvironment = {"STACKWORKS_SIGN_KEY"};
    m_launcher = std::make_unique<testsupport::ServiceLauncher>(options);
    m_started = m_launcher->Start();
  }

  bool Started() const { return m_started; }
  std::string Output() const { return m_launcher->Output(); }
  std::string BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_launcher->Port()) + "/plimo/";
  }

  // The game's configuration: the shipped file, its URLs pointed at this service.
  game::ClientConfig GameConfig() const {
    const std::string url = BaseUrl();
    return game::ClientConfig::Load(BuildContentRoot() / "config" / "client.json",
                                    [url](const char* name) -> std::optional<std::string> {
                                      const std::string variable = name;
                                      if (variable == game::ClientConfig::kServiceUrlEnv ||
                                          variable == game::ClientConfig::kServiceUrl2Env)
                                        return url;
                                      return std::nullopt;
                                    });
  }

 private:
  testsupport::TempDir m_dir{"stackworks-launch-service"};
  std::unique_ptr<testsupport::ServiceLauncher> m_launcher;
  bool m_started = false;
};

// One launch of the game in `dataDir`, run frame by frame until `until` holds or the frame cap.
// Frames are paced a little so that the service's answers arrive within a bounded number of
// frames; nothing here measures time.
class GameRun {
 public:
  GameRun(const fs::path& dataDir, const LocalService& service,
          std::optional<Language> systemLanguage = std::nullopt)
      : world(dataDir) {
    game::GameLaunchOptions options;
    options.clientConfig = service.GameConfig();
    options.systemLanguage = systemLanguage;
    launcher = std::make_unique<game::GameLauncher>(world.app(), std::move(options));
  }
  ~GameRun() {
    world.app().Quit();
    launcher.reset();
  }

  template <typename Predicate>
  bool RunUntil(Predicate until, int maxFrames = 20000) {
    engine::HeadlessDriver driver(world.app());
    for (int frame = 0; frame < maxFrames; ++frame) {
      if (until()) return true;
      driver.RunFrames(1);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return until();
  }
  bool VersionAnswered() const {
    const auto marks = world.StartTimeMarks();
    return std::find(marks.begin(), marks.end(), "finish CheckVersion") != marks.end();
  }
  bool InGame() const { return launcher->IsIn<game::ProcedureTestGame>(); }

  std::vector<std::string> GameErrors() const {
    std::vector<std::string> errors;
    for (const std::string& line : world.LogLines())
      if (line.find("] [error] ") != std::string::npos) errors.push_back(line);
    return errors;
  }

  LaunchWorld world;
  std::unique_ptr<game::GameLauncher> launcher;
};

// The marks of a normal launch, in order, without the version check's answer, which may fall
// anywhere after "to CheckVersion".
const std::vector<std::string> kMarksWithoutAnswer = {
    "OnInit..",        "to CheckVersion",   "finish PreloadData1", "finish LoadLua1",
    "finish LoadLua2", "finish All Load",   "to LoadScene",        "finish LoadScene",
    "Game OnEnter",    "OpenUIForm uimain", "OpenUIForm finish"};

// Checks the marks' order; returns the index of "finish CheckVersion" among them.
size_t ExpectMarksInOrder(const std::vector<std::string>& marks) {
  const auto answer = std::find(marks.begin(), marks.end(), "finish CheckVersion");
  EXPECT_NE(answer, marks.end());
  EXPECT_EQ(std::count(marks.begin(), marks.end(), "finish CheckVersion"), 1);
  std::vector<std::string> rest = marks;
  rest.erase(std::remove(rest.begin(), rest.end(), "finish CheckVersion"), rest.end());
  EXPECT_EQ(rest, kMarksWithoutAnswer);
  const size_t at = static_cast<size_t>(answer - marks.begin());
  EXPECT_GT(at, 1u) << "the answer came before the request";
  return at;
}

TEST(LaunchChainTest, FreshDeviceReachesTheGameAndNextRunIsNoFirstStart) {
  LocalService service;
  ASSERT_TRUE(service.Started()) << service.Output();
  testsupport::TempDir dataDir("stackworks-launch");

  {
    GameRun run(dataDir.path(), service);
    ASSERT_TRUE(run.RunUntil([&run] { return run.InGame() && run.VersionAnswered(); }))
        << "ended in " << run.launcher->CurrentProcedureName() << ": "
        << run.launcher->StartupError();
    ExpectMarksInOrder(run.world.StartTimeMarks());
    ASSERT_NE(engine::NavSystem::Instance(), nullptr);
    EXPECT_TRUE(engine::NavSystem::Instance()->MeshLoadedFromFile())
        << "the content build ships the map's navigation mesh; the launch loads it";
    EXPECT_EQ(run.world.CountLogLines("GetDevicePerformanceLevel:"), 1);
    EXPECT_EQ(run.world.CountLogLines("PreloadData."), 1);
    EXPECT_EQ(run.world.CountLogLines("preload lua=>Assets/Res/LuaFiles/common.lua,duration="), 1);

    // The answer came from the service, on a first start.
    EXPECT_EQ(Globe::AdOut_Interval, kShippedInterval);
    EXPECT_EQ(Globe::AdOut_Interval_NewUser, kShippedIntervalNewUser);
    EXPECT_EQ(Globe::AdOut_Interval_Curr, kShippedIntervalNewUser);
    EXPECT_FALSE(game::GameEntry::Setting().GetString(Globe::kFirstAppStartKey).empty());

    // Loading: four jobs, every item slot filled before the scene.
    const auto* loading = game::GameEntry::Procedure().GetProcedure<game::ProcedureLoadDataTable>();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->preloadMax, 4);
    EXPECT_EQ(loading->preloadNow, 4);
    const size_t slots = game::ItemInstanceAssets::areaInstanceMesh.size();
    EXPECT_EQ(slots, 9u);
    for (size_t slot = 0; slot < slots; ++slot) {
      EXPECT_NE(game::ItemInstanceAssets::MeshAt(static_cast<int>(slot)), nullptr) << slot;
      EXPECT_NE(game::ItemInstanceAssets::MaterialAt(static_cast<int>(slot)), nullptr) << slot;
    }

    // The scene, the splash and the game's managers.
    engine::SceneManager& scenes = game::GameEntry::Scene();
    EXPECT_TRUE(scenes.SceneIsLoaded("Assets/Scenes/Game.json"));
    EXPECT_NE(engine::Camera::main(), nullptr);
    EXPECT_NE(scenes.PersistentScene().Find(game::ProcedureLaunch::kSplashInstanceName), nullptr);
    EXPECT_NE(game::PlayerDataMgr::Instance(), nullptr);
    const engine::UIManager& ui = *game::GameEntry::Services().ui;
    EXPECT_TRUE(ui.HasUIForm("Assets/Res/UI/UIMain") || ui.IsLoadingUIForm("Assets/Res/UI/UIMain"))
        << "the game procedure opened the main form";
    EXPECT_EQ(run.world.CountLogLines("sensor PageVisit UIMain"), 1);
    EXPECT_EQ(run.GameErrors(), std::vector<std::string>{});
  }
  EXPECT_EQ(game::PlayerDataMgr::Instance(), nullptr);
  EXPECT_EQ(game::GameEntry::DataTable(), nullptr);

  // The next run on the same device is no first start.
  fs::remove(dataDir / "stackworks.log");
  GameRun next(dataDir.path(), service);
  ASSERT_TRUE(next.RunUntil([&next] { return next.InGame() && next.VersionAnswered(); }));
  ExpectMarksInOrder(next.world.StartTimeMarks());
  EXPECT_EQ(Globe::AdOut_Interval_Curr, kShippedInterval);
}

// The answer comes three seconds late: the launch has moved on after one second of game time,
// and the late answer still sets the intervals, the test group and the language.
TEST(LaunchChainTest, LateVersionAnswerIsStillHandled) {
  LocalService service({"--fault", "api/Login/Version=stall:3"}, /*abTestLocal=*/2);
  ASSERT_TRUE(service.Started()) << service.Output();
  testsupport::TempDir dataDir("stackworks-launch");
  GameRun run(dataDir.path(), service, Language::Portuguese);

  ASSERT_TRUE(run.RunUntil([&run] { return run.InGame(); }));
  EXPECT_FALSE(run.VersionAnswered());
  EXPECT_EQ(Globe::AdOut_Interval_Curr, Globe::kDefaultAdInterval);
  EXPECT_EQ(engine::Localization::CurrLanguage(), Language::Portuguese);

  ASSERT_TRUE(run.RunUntil([&run] { return run.VersionAnswered(); }));
  const std::vector<std::string> marks = run.world.StartTimeMarks();
  const size_t answer = ExpectMarksInOrder(marks);
  EXPECT_EQ(answer, marks.size() - 1) << "the answer came before the game started";
  EXPECT_EQ(Globe::AdOut_Interval, kShippedInterval);
  EXPECT_EQ(Globe::AdOut_Interval_NewUser, kShippedIntervalNewUser);
  EXPECT_EQ(Globe::AdOut_Interval_Curr, kShippedIntervalNewUser);
  EXPECT_EQ(game::GameEntry::KeyValues().GetInt(game::ProcedureLaunch::kAbTestLocalKey), 2);
  EXPECT_EQ(engine::Localization::CurrLanguage(), Language::English);
}

}  // namespace

// A fresh save in the whole game: the map is built (the free first machine and workbench shown,
// the next position waiting behind its unlock point), and the player stands at the born
// position of area 0, the highest area a new player has; the splash goes once it is shown.
TEST(LaunchChainTest, FreshSaveBuildsTheMapAndShowsThePlayerAtItsBornPosition) {
  LocalService service;
  ASSERT_TRUE(service.Started()) << service.Output();
  testsupport::TempDir dataDir("stackworks-launch");
  GameRun run(dataDir.path(), service);
  auto playerShown = [] {
    return game::GamePlayMgr::Instance() != nullptr &&
           game::GamePlayMgr::Instance()->GetPlayerEntityLogic() != nullptr;
  };
  ASSERT_TRUE(run.RunUntil([&] { return run.InGame() && playerShown(); }))
      << "ended in " << run.launcher->CurrentProcedureName() << ": "
      << run.launcher->StartupError();

  game::MapEntityMgr* map = game::MapEntityMgr::Instance();
  ASSERT_NE(map, nullptr);
  EXPECT_NE(map->GetMapPosEntityLogic(1), nullptr) << "the first goods machine is free";
  EXPECT_NE(map->GetMapPosEntityLogic(2), nullptr) << "the first workbench is free";
  EXPECT_EQ(map->GetMapPosEntityLogic(3), nullptr) << "the second workbench costs gold";
  game::MapUnLockUiBev* next = map->GetUnLockUi(3);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->gameObject()->activeInHierarchy()) << "its unlock point waits for the player";
  game::MapUnLockUiBev* later = map->GetUnLockUi(4);
  ASSERT_NE(later, nullptr);
  EXPECT_FALSE(later->gameObject()->activeInHierarchy())
      << "unlock points further down the chain stay hidden";

  const game::MapEntityRoot* root = game::MapEntityRoot::Instance();
  ASSERT_NE(root, nullptr);
  ASSERT_FALSE(root->bornPosition.empty());
  const engine::Vector3 born = root->bornPosition[0]->position();
  const engine::Vector3 at =
      game::GamePlayMgr::Instance()->GetPlayerEntityLogic()->CachedTransform()->position();
  EXPECT_NEAR(at.x, born.x, 0.05f);
  EXPECT_NEAR(at.z, born.z, 0.05f);

  // Half a second after the player appears, the splash is gone.
  engine::Scene& persistent = game::GameEntry::Scene().PersistentScene();
  EXPECT_TRUE(run.RunUntil(
      [&] { return persistent.Find(game::ProcedureLaunch::kSplashInstanceName) == nullptr; }, 120));
  EXPECT_EQ(run.GameErrors(), std::vector<std::string>{});
}

// In the shipped game the main camera shows the character from the normal view as soon as it
// appears, and after a walk it settles at the same offset again (on a save whose tutorial is
// done: a tutorial guide flies the camera and walks the character itself).
TEST(LaunchChainTest, TheMainCameraFollowsTheCharacterInTheShippedGame) {
  LocalService service;
  ASSERT_TRUE(service.Started()) << service.Output();
  testsupport::TempDir dataDir("stackworks-launch");
  GameRun run(dataDir.path(), service);
  Msg::PlayerData record;
  for (int guide = Msg::NewBie; guide < Msg::Max; ++guide)
    record.mutable_guidedata()->add_listfinishguide(static_cast<Msg::GuideType>(guide));
  game::GameEntry::KeyValues().SetString(game::PlayerDataMgr::kPlayerDataKey,
                                         game::Base64::Encode(record.SerializeAsString()));
  auto player = [] {
    return game::GamePlayMgr::Instance() ? game::GamePlayMgr::Instance()->GetPlayerEntityLogic()
                                         : nullptr;
  };
  ASSERT_TRUE(run.RunUntil([&] { return run.InGame() && player(); }));

  game::CameraFollow* follow = game::CameraFollow::Instance();
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->playerEL.get(), player());
  EXPECT_EQ(engine::Camera::main(), follow->GetComponent<engine::Camera>());
  const game::CameraOffsetInfo* normal = follow->FindInfo(game::InfoType::Nor);
  ASSERT_NE(normal, nullptr);
  auto offset = [&] { return follow->transform()->position() - player()->transform()->position(); };
  EXPECT_LT(glm::length(offset() - normal->offsetPos), 1e-3f);

  game::GamePlayMgr::Instance()->RefreshPlayerMoveDir(engine::Vector2(1.0f, 0.0f));
  run.RunUntil([] { return false; }, 60);
  EXPECT_GT(glm::length(offset() - normal->offsetPos), 0.01f) << "the camera lags a walk";
  game::GamePlayMgr::Instance()->StopPlayerMove();
  EXPECT_TRUE(run.RunUntil([&] { return glm::length(offset() - normal->offsetPos) < 0.01f; }, 900));
  EXPECT_EQ(run.GameErrors(), std::vector<std::string>{});
}
