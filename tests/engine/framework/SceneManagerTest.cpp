/*
 * Checks a scene manager that queues loads and unloads, carries them out in its own Update and
 * reports load results through an event pool. Scenes are small JSON files in a temporary content
 * root, holding a Probe component that takes its value from the file and logs its creation and
 * destruction. A typical test calls LoadScene, then the manager's Update, which builds the scene,
 * then the pool's Update, which delivers the queued event to the fixture's lists.
 */
#include "engine/framework/SceneManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Paths.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/LoadSceneFailureEventArgs.h"
#include "engine/framework/LoadSceneSuccessEventArgs.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Scene.h"
#include "support/TempDir.h"

namespace {

using engine::GameEventArgs;
using engine::LoadSceneFailureEventArgs;
using engine::LoadSceneSuccessEventArgs;
using engine::Scene;
using ::testing::HasSubstr;

// Global because the registry creates the probes, which leaves no place to hand them a log. While
// it is null, probes log nothing.
std::vector<std::string>* g_probeLog = nullptr;

class Probe : public engine::Component {
 public:
  int value = 0;
  int updates = 0;
  void Awake() override { Note("Awake"); }
  void Update(float) override { ++updates; }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) {
    if (g_probeLog) g_probeLog->push_back(std::string(what) + ":" + std::to_string(value));
  }
};

// Copies of what an event carried, so tests can look at it after the handler has returned.
struct Loaded {
  std::string name;
  std::any userData;
};
struct Failed {
  std::string name;
  std::string error;
};

class SceneManagerTest : public ::testing::Test {
 protected:
  SceneManagerTest() {
    engine::Paths::SetContentRoot(content.path());
    std::filesystem::create_directories(content / "Scenes");
    registry.Register<Probe>("Probe",
                             [](Probe& p, engine::FieldReader& r) { r.Read("value", p.value); });
    events.Subscribe(LoadSceneSuccessEventArgs::EventId, [this](void*, const GameEventArgs& e) {
      // The cast is valid because this handler is subscribed under the id of exactly this event
      // type.
      const auto& s = static_cast<const LoadSceneSuccessEventArgs&>(e);
      EXPECT_GE(s.duration, 0.0f);
      successes.push_back({s.sceneAssetName, s.userData});
    });
    events.Subscribe(LoadSceneFailureEventArgs::EventId, [this](void*, const GameEventArgs& e) {
      const auto& f = static_cast<const LoadSceneFailureEventArgs&>(e);
      failures.push_back({f.sceneAssetName, f.errorMessage});
    });
    g_probeLog = &probeLog;
  }
  ~SceneManagerTest() override {
    // Must come before the members are destroyed. probeLog is declared last and so goes first, and
    // a probe destroyed later with its scene would otherwise write into a dead vector.
    g_probeLog = nullptr;
    engine::Paths::Reset();
  }

  // The value tells scenes apart in the probe log: a scene written with 7 logs "Awake:7".
  void WriteScene(const std::string& name, int value) {
    std::ofstream(content / "Scenes" / (name + ".json"))
        << R"({"objects": [ {"name": "Root", "components": [ {"type": "Probe", "value": )" << value
        << "} ]} ]}";
  }

  testsupport::TempDir content;
  engine::ComponentRegistry registry;
  engine::EventPool events;
  // Built from the pool and the registry, so it is declared after them and destroyed before them.
  engine::SceneManager scenes{events, registry};
  std::vector<Loaded> successes;
  std::vector<Failed> failures;
  std::vector<std::string> probeLog;
};

TEST_F(SceneManagerTest, LoadsOnTheNextUpdateAndReportsWhenEventsAreDelivered) {
  WriteScene("Level", 7);
  scenes.LoadScene("Level", 0, std::any(42));
  EXPECT_TRUE(scenes.SceneIsLoading("Level"));
  EXPECT_FALSE(scenes.SceneIsLoaded("Level"));
  EXPECT_EQ(scenes.GetActiveScene(), nullptr);
  events.Update();
  EXPECT_TRUE(successes.empty()) << "nothing is built before the manager's update";

  scenes.Update();
  EXPECT_TRUE(scenes.SceneIsLoaded("Level"));
  EXPECT_FALSE(scenes.SceneIsLoading("Level"));
  Scene* scene = scenes.GetActiveScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->name(), "Level");
  ASSERT_NE(scene->Find("Root"), nullptr);
  EXPECT_EQ(scene->Find("Root")->GetComponent<Probe>()->value, 7);
  // Awake already sees 7, so fields are read from the file before it is called.
  EXPECT_THAT(probeLog, ::testing::ElementsAre("Awake:7"));
  EXPECT_TRUE(successes.empty()) << "the success event is queued";

  events.Update();
  ASSERT_EQ(successes.size(), 1u);
  EXPECT_EQ(successes[0].name, "Level");
  // The pointer form of any_cast gives null for a wrong type instead of throwing, so the type is
  // checked before the value is read.
  ASSERT_NE(std::any_cast<int>(&successes[0].userData), nullptr);
  EXPECT_EQ(std::any_cast<int>(successes[0].userData), 42);
  EXPECT_TRUE(failures.empty());
}

TEST_F(SceneManagerTest, AssetPathNamesWork) {
  WriteScene("Level", 1);
  // The given name stays the key. Lookups and the event use the full path, not the short form
  // "Level".
  scenes.LoadScene("Assets/Scenes/Level");
  scenes.Update();
  events.Update();
  EXPECT_TRUE(scenes.SceneIsLoaded("Assets/Scenes/Level"));
  ASSERT_EQ(successes.size(), 1u);
  EXPECT_EQ(successes[0].name, "Assets/Scenes/Level");
}

TEST_F(SceneManagerTest, BrokenOrMissingScenesFailWithTheLoadersMessage) {
  // The value is text where the reader wants an integer, and it sits in a child object, so the
  // message has to give the path Root/Leaf as well as the field.
  std::ofstream(content / "Scenes" / "Broken.json")
      << R"({"objects": [ {"name": "Root", "children": [ {"name": "Leaf",
             "components": [ {"type": "Probe", "value": "seven"} ]} ]} ]})";
  struct Case {
    const char* name;
    std::vector<const char*> mentions;
  };
  const Case cases[] = {
      {"Missing", {"Missing.json", "cannot open"}},
      {"Broken", {"Broken.json", "Root/Leaf", "Probe.value", "expected an integer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case so that the count of one below refers to this load alone.
    failures.clear();
    scenes.LoadScene(c.name, 0, std::any(std::string("mine")));
    scenes.Update();
    events.Update();
    EXPECT_FALSE(scenes.SceneIsLoaded(c.name));
    EXPECT_FALSE(scenes.SceneIsLoading(c.name));
    EXPECT_EQ(scenes.GetScene(c.name), nullptr);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].name, c.name);
    for (const char* m : c.mentions) EXPECT_THAT(failures[0].error, HasSubstr(m));
  }
  EXPECT_TRUE(successes.empty());
  EXPECT_TRUE(probeLog.empty()) << "nothing of a broken scene was built";
  EXPECT_EQ(scenes.GetActiveScene(), nullptr);
}

TEST_F(SceneManagerTest, LoadingASceneTwiceFails) {
  WriteScene("Level", 1);
  scenes.LoadScene("Level");
  // Refused because the first request is still queued. The third call, after Update, is refused
  // because the scene is loaded by then. Both refusals arrive as failure events, so a single
  // events.Update delivers them along with the one success.
  scenes.LoadScene("Level");
  scenes.Update();
  scenes.LoadScene("Level");
  events.Update();
  EXPECT_EQ(successes.size(), 1u);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_THAT(failures[0].error, HasSubstr("already being loaded"));
  EXPECT_THAT(failures[1].error, HasSubstr("already loaded"));
  EXPECT_EQ(scenes.GetLoadedSceneAssetNames(), std::vector<std::string>{"Level"});
}

TEST_F(SceneManagerTest, UnloadTakesEffectOnTheNextUpdateAndMovesTheActiveScene) {
  WriteScene("First", 1);
  WriteScene("Second", 2);
  scenes.LoadScene("First");
  scenes.LoadScene("Second");
  scenes.Update();
  // The first scene loaded becomes active, and loading another does not change that.
  EXPECT_EQ(scenes.GetActiveScene(), scenes.GetScene("First"));

  EXPECT_TRUE(scenes.UnloadScene("First"));
  // Until the next Update the scene counts as both loaded and unloading, so it can still be used
  // for the rest of the frame.
  EXPECT_TRUE(scenes.SceneIsLoaded("First"));
  EXPECT_TRUE(scenes.SceneIsUnloading("First"));
  scenes.Update();
  EXPECT_FALSE(scenes.SceneIsLoaded("First"));
  EXPECT_THAT(probeLog, ::testing::Contains("OnDestroy:1"));
  // The active scene was the one removed, so the remaining one takes its place.
  EXPECT_EQ(scenes.GetActiveScene(), scenes.GetScene("Second"));
  EXPECT_FALSE(scenes.UnloadScene("First"));
}

TEST_F(SceneManagerTest, HigherPriorityLoadsFirst) {
  WriteScene("Low", 1);
  WriteScene("High", 2);
  scenes.LoadScene("Low", 0);
  // Requested second but built first, since 5 is above 0. Being first also makes it the active
  // scene.
  scenes.LoadScene("High", 5);
  scenes.Update();
  events.Update();
  ASSERT_EQ(successes.size(), 2u);
  EXPECT_EQ(successes[0].name, "High");
  EXPECT_EQ(scenes.GetActiveScene(), scenes.GetScene("High"));
}

TEST_F(SceneManagerTest, DrivesTheFramesOfLoadedAndPersistentScenes) {
  WriteScene("Level", 1);
  scenes.LoadScene("Level");
  scenes.Update();
  // The persistent scene is available without loading a file, and objects can be added to it
  // directly.
  auto* kept = scenes.PersistentScene().CreateGameObject("Kept")->AddComponent<Probe>();
  for (int i = 0; i < 3; ++i) {
    scenes.FixedUpdateScenes(0.02f);
    scenes.UpdateScenes(0.016f);
    scenes.LateUpdateScenes(0.016f);
    scenes.ProcessDestroyed();
  }
  // Exactly 3, one for each UpdateScenes call: the fixed and late passes do not run a component's
  // Update, and for the loaded scene neither did the manager's own Update.
  EXPECT_EQ(kept->updates, 3);
  EXPECT_EQ(scenes.GetScene("Level")->Find("Root")->GetComponent<Probe>()->updates, 3);
}

}  // namespace
