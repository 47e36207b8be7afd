/*
 * Checks the frame loop from outside: a test builds an Application on a temporary folder, observes
 * or hooks its frame steps, runs frames with a fixed delta and compares what was recorded with the
 * expected result. The last two tests load content from files and let probe classes write to a
 * shared log through g_probeLog, tagged with the step that the frame observer last stored in
 * g_currentStep. That pointer has to be set before the frames run and cleared afterwards.
 */
#include "engine/app/Application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/HeadlessDriver.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/framework/ApplicationEvents.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/ProcedureManager.h"
#include "engine/framework/Routines.h"
#include "engine/framework/SceneManager.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UIManager.h"
#include "support/TempDir.h"

using engine::Application;
using engine::FrameStep;

namespace {

// Data and content share the test's folder, so a file written under dir can be loaded as content.
// Declare dir before the Application, so that the application is destroyed first.
engine::ApplicationOptions Options(const testsupport::TempDir& dir) {
  engine::ApplicationOptions o;
  o.dataDir = dir.path();
  o.contentRoot = dir.path();
  o.consoleLog = false;
  return o;
}

struct TickEvent : engine::GameEvent<TickEvent> {
  void Clear() override {}
};

}  // namespace

TEST(Application, OneFrameRunsItsStepsInOrder) {
  testsupport::TempDir dir;
  Application app(Options(dir));
  std::vector<FrameStep> steps;
  app.SetFrameObserver([&](FrameStep s) { steps.push_back(s); });
  app.Frame(0.05f);  // 0.05 s holds two fixed steps of 0.02 s
  // Two rounds of the four fixed steps come first, then the ten per-frame steps once, 18 entries
  // in all. The 0.01 s left over is too short for a third round.
  const std::vector<FrameStep> expect = {
      FrameStep::FixedPhysics, FrameStep::FixedTriggers, FrameStep::FixedUpdate,
      FrameStep::FixedTweens,  FrameStep::FixedPhysics,  FrameStep::FixedTriggers,
      FrameStep::FixedUpdate,  FrameStep::FixedTweens,   FrameStep::Procedure,
      FrameStep::Framework,    FrameStep::Entities,      FrameStep::SceneUpdate,
      FrameStep::Events,       FrameStep::Http,          FrameStep::ScriptHost,
      FrameStep::Routines,     FrameStep::LateUpdate,    FrameStep::Render};
  ASSERT_EQ(steps.size(), expect.size());
  for (size_t i = 0; i < expect.size(); ++i)
    EXPECT_EQ(steps[i], expect[i]) << i << ": " << engine::FrameStepName(steps[i]);
}

TEST(Application, FixedStepsFollowTheAccumulator) {
  testsupport::TempDir dir;
  Application app(Options(dir));
  int fixed = 0;
  app.AddHook(FrameStep::FixedUpdate, [&](float dt, float) {
    EXPECT_FLOAT_EQ(dt, 0.02f);
    ++fixed;
  });
  engine::HeadlessDriver driver(app, 1.0f / 60.0f);
  driver.RunSeconds(1.0);
  EXPECT_EQ(engine::Time::frameCount(), 60);
  // Adding 1/60 s in floating point can leave the accumulator just short of a step at the end, so
  // one step either way is accepted.
  EXPECT_NEAR(fixed, 50, 1);  // 1 s of 0.02 s steps
}

TEST(Application, HooksSeeQueuedEventsOnlyAfterTheEventStep) {
  testsupport::TempDir dir;
  Application app(Options(dir));
  std::vector<std::string> log;
  app.Services().event->Subscribe(TickEvent::EventId,
                                  [&](void*, const engine::GameEventArgs&) { log.push_back("event"); });
  app.AddHook(FrameStep::Procedure, [&](float, float) {
    log.push_back("procedure");
    // Only the first call finds exactly one entry, so the event is fired once. It reaches the
    // subscriber after this hook and before LateUpdate.
    if (log.size() == 1) app.Services().event->Fire(nullptr, TickEvent::Create());
  });
  app.AddHook(FrameStep::LateUpdate, [&](float, float) { log.push_back("late"); });
  app.Frame(1.0f / 60.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"procedure", "event", "late"}));
}

TEST(Application, RoutinesAdvanceOnGameTime) {
  testsupport::TempDir dir;
  Application app(Options(dir));
  bool done = false;
  // The coroutine reads its captures through this closure object, so body has to be a named local
  // that outlives the routine, not a temporary lambda called in place.
  auto body = [&]() -> engine::Routine {
    co_await engine::WaitSeconds{0.5f};
    done = true;
  };
  app.Services().routines->Start(&app, body());
  engine::HeadlessDriver driver(app, 0.1f);
  // Four frames give 0.4 s, short of the 0.5 s wait. Two more give 0.6 s, so the result does not
  // hang on rounding at exactly 0.5.
  driver.RunFrames(4);
  EXPECT_FALSE(done);
  driver.RunFrames(2);
  EXPECT_TRUE(done);
}

TEST(Application, QuitRaisesTheEventOnceAndSavesTheStores) {
  testsupport::TempDir dir;
  {
    Application app(Options(dir));
    int quits = 0;
    app.Services().event->Subscribe(engine::ApplicationQuitEvent::EventId,
                                    [&](void*, const engine::GameEventArgs&) {
                                      ++quits;
                                      // Written inside the quit handler, the value survives only
                                      // if the stores are saved after the event has been
                                      // delivered.
                                      app.Services().keyValues->SetString("playerData", "abc");
                                    });
    engine::HeadlessDriver driver(app);
    driver.RunFrames(3);
    app.Quit();
    app.Quit();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(driver.RunFrames(10), 0);  // a quitting application runs no more frames
  }
  Application again(Options(dir));
  EXPECT_EQ(again.Services().keyValues->GetString("playerData", ""), "abc");
}

TEST(Application, PauseAndResumeAreRaisedOnlyOnChange) {
  testsupport::TempDir dir;
  Application app(Options(dir));
  std::vector<bool> seen;
  app.Services().event->Subscribe(engine::ApplicationPauseEvent::EventId,
                                  [&](void*, const engine::GameEventArgs& e) {
                                    seen.push_back(static_cast<const engine::ApplicationPauseEvent&>(e).paused);
                                  });
  app.SetPaused(true);
  app.SetPaused(true);
  app.SetPaused(false);
  // No frame has run, so the events must have been delivered within SetPaused itself.
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(Application, SameSeedAndDtRepeatARun) {
  auto run = [](uint64_t seed) {
    testsupport::TempDir dir;
    auto o = Options(dir);
    o.seed = seed;
    Application app(o);
    std::vector<int> draws;
    app.AddHook(FrameStep::Procedure, [&](float, float) { draws.push_back(engine::Random::Range(0, 1000)); });
    engine::HeadlessDriver(app).RunFrames(20);
    return draws;
  };
  EXPECT_EQ(run(5), run(5));
  EXPECT_NE(run(5), run(6));
}

namespace {

// Records the frame step each of its calls comes in, as "<call>@<step>".
std::vector<std::string>* g_probeLog = nullptr;
FrameStep g_currentStep = FrameStep::Render;

class StepProbe : public engine::Component {
 public:
  void FixedUpdate(float) override { Add("FixedUpdate"); }
  void Update(float) override {
    Add("Update");
    // The object is not torn down on the spot: OnDestroy is logged later, in the Render step, and
    // this frame's LateUpdate is no longer called.
    if (++m_updates == 2) engine::Scene::Destroy(gameObject());
  }
  void LateUpdate(float) override { Add("LateUpdate"); }
  void OnTriggerEnter(engine::Collider*) override { Add("OnTriggerEnter"); }
  void OnDestroy() override { Add("OnDestroy"); }

 private:
  void Add(const char* call) {
    if (g_probeLog)
      g_probeLog->push_back(std::string(call) + "@" + engine::FrameStepName(g_currentStep));
  }
  int m_updates = 0;
};

}  // namespace

TEST(Application, SceneComponentsRunInTheirFrameSteps) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir / "Scenes");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // application reads it.
  std::ofstream(dir / "Scenes/Probe.json") << R"({"objects": [
      {"name": "Probe", "components": [
         {"type": "Rigidbody", "useGravity": false},
         {"type": "SphereCollider", "isTrigger": true},
         {"type": "StepProbe"}]},
      {"name": "Other", "components": [{"type": "SphereCollider"}]}]})";
  // Static, so a repeated run in the same process reuses the first result instead of registering
  // the name again.
  static const bool registered =
      engine::ComponentRegistry::Default().Register<StepProbe>("StepProbe");
  ASSERT_TRUE(registered);
  std::vector<std::string> log;
  g_probeLog = &log;

  Application app(Options(dir));
  app.SetFrameObserver([](FrameStep s) { g_currentStep = s; });
  app.Services().scene->LoadScene("Probe");
  app.Frame(0.02f);  // the fixed step comes before the load: only Update and LateUpdate
  app.Frame(0.02f);  // the overlap begins; the probe destroys itself in Update
  app.Frame(0.02f);  // nothing is left
  g_probeLog = nullptr;
  // Frame one gives the first two entries, frame two the other four and frame three none.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "Update@SceneUpdate", "LateUpdate@LateUpdate", "OnTriggerEnter@FixedTriggers",
                     "FixedUpdate@FixedUpdate", "Update@SceneUpdate", "OnDestroy@Render"}));
}

namespace {

// A form that notes in which frame step the manager drives it.
class FormStepProbe : public engine::UIFormLogic {
 public:
  void OnOpen(const std::any& userData) override {
    UIFormLogic::OnOpen(userData);
    Add("OnOpen");
    // The callback is expected in the Routines step, although the form itself opens in Entities.
    PlayState("Show", [this] { Add("Shown"); });
  }
  void OnUpdate(float, float) override {
    // Only the first update is logged, so the expected list does not depend on how many frames are
    // run.
    if (++m_updates == 1) Add("OnUpdate");
  }

 private:
  void Add(const char* call) {
    if (g_probeLog)
      g_probeLog->push_back(std::string(call) + "@" + engine::FrameStepName(g_currentStep));
  }
  int m_updates = 0;
};

}  // namespace

TEST(Application, UIFormsOpenAndUpdateInTheEntityStepAndShowOnUnscaledTime) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir / "Res/UI");
  std::ofstream(dir / "Res/UI/Probe.json")
      << R"({"objects": [{"name": "Probe", "components": [{"type": "FormStepProbe"}]}]})";
  static const bool registered =
      engine::ComponentRegistry::Default().Register<FormStepProbe>("FormStepProbe");
  ASSERT_TRUE(registered);
  std::vector<std::string> log;
  g_probeLog = &log;

  Application app(Options(dir));
  app.SetFrameObserver([](FrameStep s) { g_currentStep = s; });
  ASSERT_NE(app.Services().ui, nullptr);
  app.Services().ui->AddUIGroup("Middle", 1);
  engine::Time::setTimeScale(0.0f);  // a paused game still animates its forms
  // The asset name maps to Res/UI/Probe.json under the content root. The form is requested outside
  // a frame, yet OnOpen is logged in Entities, so opening waits for the frame.
  app.Services().ui->OpenUIForm("Assets/Res/UI/Probe", "Middle");
  for (int i = 0; i < 20; ++i) app.Frame(1.0f / 60.0f);
  // The scale is global state, so it goes back to 1 before the checks and before another test
  // runs.
  engine::Time::setTimeScale(1.0f);
  g_probeLog = nullptr;
  EXPECT_EQ(log,
            (std::vector<std::string>{"OnOpen@Entities", "OnUpdate@Entities", "Shown@Routines"}));
}
