// A small scene loaded from its file runs through the real frame loop, headless: a body walks
// through a trigger, an agent walks around an obstacle, an entity is shown and hidden.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/framework/EntityLogic.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/SceneManager.h"
#include "engine/framework/ShowEntitySuccessEventArgs.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Scene.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::Application;
using engine::Vector3;
using ::testing::ElementsAre;

std::vector<std::string>* g_triggerLog = nullptr;

// Logs "<own object>: enter|exit <other object>".
class ScenarioTriggerLog : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider* other) override { Add("enter", other); }
  void OnTriggerExit(engine::Collider* other) override { Add("exit", other); }

 private:
  void Add(const char* what, engine::Collider* other) {
    if (g_triggerLog)
      g_triggerLog->push_back(gameObject()->name() + ": " + what + " " +
                              other->gameObject()->name());
  }
};

// Sets its body's velocity every fixed step until its object is past `untilX`.
class ScenarioWalker : public engine::Component {
 public:
  Vector3 velocity{0.0f};
  float untilX = 0.0f;
  void FixedUpdate(float) override {
    // The velocity is set again in each fixed step, so the walker keeps its pace whatever a
    // collision or damping did to it. Past untilX it is set to zero, which stops the body instead
    // of letting it coast.
    const bool walking = transform()->position().x < untilX;
    GetComponent<engine::Rigidbody>()->SetVelocity(walking ? velocity : Vector3(0.0f));
  }
};

// Sends its agent to the target when it starts; the scene's mesh is baked only later, when the
// load-success event is delivered in the same frame.
class ScenarioSeeker : public engine::Component {
 public:
  engine::Transform* target = nullptr;
  void Start() override {
    // The scene file has to supply target before Start runs. No mesh exists yet at this point, so
    // the agent must hold the request as pending until the bake.
    GetComponent<engine::NavMeshAgent>()->SetDestination(target->position());
  }
};

// Counts the lifecycle calls it gets. Each override passes the call to EntityLogic first, so the
// base class does its own part before the count changes.
class ProbeLogic : public engine::EntityLogic {
 public:
  int inits = 0;
  int shows = 0;
  int updates = 0;
  int hides = 0;
  void OnInit(const std::any& userData) override {
    EntityLogic::OnInit(userData);
    ++inits;
  }
  void OnShow(const std::any& userData) override {
    EntityLogic::OnShow(userData);
    ++shows;
  }
  void OnUpdate(float elapse, float realElapse) override {
    EntityLogic::OnUpdate(elapse, realElapse);
    ++updates;
  }
  void OnHide(bool isShutdown, const std::any& userData) override {
    EntityLogic::OnHide(isShutdown, userData);
    ++hides;
  }
};

void RegisterScenarioComponents() {
  // The initializer runs on the first call only, so calling this again does not register the names
  // twice. Scene files refer to components by these names, so the call has to come before the
  // scene is loaded.
  static const bool once = [] {
    engine::ComponentRegistry& r = engine::ComponentRegistry::Default();
    r.Register<ScenarioTriggerLog>("ScenarioTriggerLog");
    r.Register<ScenarioWalker>("ScenarioWalker", [](ScenarioWalker& c, engine::FieldReader& f) {
      f.Read("velocity", c.velocity);
      f.Read("untilX", c.untilX);
    });
    r.Register<ScenarioSeeker>("ScenarioSeeker", [](ScenarioSeeker& c, engine::FieldReader& f) {
      f.Ref("target", c.target);
    });
    return true;
  }();
  (void)once;
}

void CopyFixture(const std::string& name, const fs::path& to) {
  // copy_file does not create folders, so the parent comes first. Both calls throw on failure, so
  // a missing fixture stops the test here.
  fs::create_directories(to.parent_path());
  fs::copy_file(fs::path(STACKWORKS_SOURCE_DIR) / "tests/engine/app/fixtures" / name, to,
                fs::copy_options::overwrite_existing);
}

// The wall is an open box on the ground plane, height ignored: x = 0.4, z = 4 is inside, x = 0.5,
// z = 4 is not. The numbers must match the obstacle in the scene fixture.
bool InsideWall(const Vector3& p) {
  return std::abs(p.x) < 0.5f && p.z > 1.0f && p.z < 7.0f;
}

TEST(SceneScenario, BodyTriggerAgentAndEntityRunThroughTheFrameLoop) {
  testsupport::TempDir dir;
  CopyFixture("ScenarioScene.json", dir / "content/Scenes/Scenario.json");
  CopyFixture("EmptyEntity.json", dir / "content/Res/EntityRes/Empty.json");
  std::vector<std::string> triggerLog;
  // Clears the pointer on every way out, including the early return of a failed ASSERT. It is
  // declared before app, so app is destroyed while the log is still in place.
  struct LogGuard {
    explicit LogGuard(std::vector<std::string>* log) { g_triggerLog = log; }
    ~LogGuard() { g_triggerLog = nullptr; }
  } guard(&triggerLog);

  engine::ApplicationOptions options;
  options.dataDir = dir / "data";
  options.contentRoot = dir / "content";
  options.consoleLog = false;
  Application app(options);
  RegisterScenarioComponents();
  const engine::EngineServices& services = app.Services();

  services.scene->LoadScene("Scenario");
  ASSERT_TRUE(services.entity->AddEntityGroup("Probe", 60.0f, 4, 60.0f, 0));
  services.entity->ShowEntity<ProbeLogic>(7, "Assets/Res/EntityRes/Empty", "Probe");
  std::vector<int> shown;
  // Subscribing after ShowEntity is still in time, since the success event is delivered in the
  // first frame below.
  services.event->Subscribe(
      engine::ShowEntitySuccessEventArgs::EventId, [&](void*, const engine::GameEventArgs& e) {
        shown.push_back(static_cast<const engine::ShowEntitySuccessEventArgs&>(e).entityId);
      });

  engine::HeadlessDriver driver(app);
  ASSERT_EQ(driver.RunFrames(1), 1);
  engine::Scene* scene = services.scene->GetScene("Scenario");
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(services.nav->HasMesh());
  EXPECT_EQ(shown, std::vector<int>{7});

  engine::GameObject* walker = scene->Find("Walker");
  const engine::NavMeshAgent* agent = scene->Find("Staff")->GetComponent<engine::NavMeshAgent>();
  const Vector3 goal = scene->Find("Goal")->transform()->position();
  bool arrived = false;
  // Runs until both the agent and the walker are there, with 600 frames as the limit, so that a
  // stuck one fails the test instead of hanging it.
  for (int frame = 0; frame < 600 && !(arrived && walker->transform()->position().x >= 5.0f);
       ++frame) {
    driver.RunFrames(1);
    // Checked after each frame, because a path through the wall would still end at the goal.
    ASSERT_FALSE(InsideWall(agent->transform()->position())) << "frame " << frame;
    // A short distance counts as arrival only once the path is there; while it is pending there is
    // no route to measure.
    arrived = !agent->pathPending() && agent->remainingDistance() < 0.1f;
  }
  ASSERT_TRUE(arrived);
  EXPECT_LT(glm::distance(agent->transform()->position(), goal), 0.1f);
  EXPECT_GE(walker->transform()->position().x, 5.0f);
  EXPECT_EQ(walker->transform()->position().y, 0.0f);
  // One contact is reported to both objects, Gate first, and the walker must go in and out exactly
  // once.
  EXPECT_THAT(triggerLog, ElementsAre("Gate: enter Walker", "Walker: enter Gate",
                                      "Gate: exit Walker", "Walker: exit Gate"));

  // The entity was updated every frame since its show; hiding it parks it.
  auto* probe = dynamic_cast<ProbeLogic*>(services.entity->GetEntity(7));
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->inits, 1);
  EXPECT_EQ(probe->shows, 1);
  EXPECT_GT(probe->updates, 60);
  EXPECT_TRUE(probe->gameObject()->activeInHierarchy());
  services.entity->HideEntity(7);
  // Hiding takes effect within the call, with no frame in between. The checks below still use
  // probe, which works because the hidden entity is parked and not destroyed.
  EXPECT_EQ(probe->hides, 1);
  EXPECT_FALSE(services.entity->HasEntity(7));
  EXPECT_FALSE(probe->gameObject()->activeSelf());
  const int updates = probe->updates;
  driver.RunFrames(5);
  EXPECT_EQ(probe->updates, updates);
}

}  // namespace
