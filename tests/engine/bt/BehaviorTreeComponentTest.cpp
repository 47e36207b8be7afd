// The BehaviorTree component in a scene: one tick per frame while enabled, stopping halts the
// running tasks, and trees load with the scene, their faults failing the load.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ScriptedTasks.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/BtComponents.h"
#include "engine/core/Paths.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "support/TempDir.h"
#include "support/alloc/AllocationCounter.h"

namespace {

using bttest::Counter;
using bttest::OneTree;
using engine::GameObject;
using engine::Scene;
using engine::Vector3;
using engine::bt::BehaviorTree;

// The step Frames hands to Scene::Update. TicksOncePerFrameOnItsObject expects to read the same
// value back through a task's deltaTime().
constexpr float kDt = 1.0f / 60;

// Stops its own tree from inside its update, as a guide's last step may.
class StopOwnTree : public engine::bt::Action {
 public:
  // Static because the loader creates the task and the test holds no pointer to it. The fixture
  // constructor clears Counter::counts() but not these two, so the totals carry on for the whole
  // process: a second test using StopOwnTree would have to reset them or compare differences.
  static inline int updates = 0;
  static inline int ends = 0;
  engine::bt::TaskStatus OnUpdate() override {
    ++updates;
    // The tree is stopped while this OnUpdate is still on the call stack, so the component and the
    // tree have to cope with a halt that arrives in the middle of their own tick.
    gameObject()->GetComponent<BehaviorTree>()->DisableBehavior();
    // Running is the hard answer here: the tree is already stopped, yet the task claims it wants
    // another tick. The test expects no further update and no second OnEnd from it.
    return engine::bt::TaskStatus::Running;
  }
  void OnEnd() override { ++ends; }
};

class BehaviorTreeComponentTest : public ::testing::Test {
 protected:
  // The test tasks have to be in the factory before a tree naming them is parsed. The counts are
  // static and shared by all Counter tasks, so they are zeroed here to keep one test's calls out
  // of the next.
  BehaviorTreeComponentTest() {
    bttest::Factory();
    Counter::counts() = {};
  }

  // Wraps `body` as the root of a one-tree file, parses it and gives it to a BehaviorTree on a new
  // object. The scene's object owns the component, so the returned pointer must not be used once
  // that object is destroyed.
  BehaviorTree* AddTree(const std::string& body, bool startWhenEnabled = true) {
    GameObject* o = scene.CreateGameObject("staff");
    auto* c = o->AddComponent<BehaviorTree>();
    c->startWhenEnabled = startWhenEnabled;
    c->SetTree(bttest::Build(OneTree(body)));
    // Added enabled, so OnEnable has run already, with the default startWhenEnabled.
    if (!startWhenEnabled) c->DisableBehavior();
    return c;
  }
  // Runs whole frames: the update first, then the destroys that fell due. An object passed to
  // Scene::Destroy before the call is therefore still present during the first Update and gone
  // after it.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene.Update(kDt);
      scene.ProcessDestroyed();
    }
  }

  Scene scene{"bt"};
};

TEST_F(BehaviorTreeComponentTest, TicksOncePerFrameOnItsObject) {
  // Without runFor a Counter answers Running for ever, so one start covers all three updates and
  // OnEnd is not called.
  BehaviorTree* c = AddTree("<Counter/>");
  Frames(3);
  const auto& n = Counter::counts();
  EXPECT_EQ(c->tickCount(), 3);
  EXPECT_EQ(n.awakes, 1);
  EXPECT_EQ(n.starts, 1);
  EXPECT_EQ(n.updates, 3);
  EXPECT_EQ(n.ends, 0);
  EXPECT_EQ(n.owner, c->gameObject());
  EXPECT_FLOAT_EQ(n.lastDelta, kDt);
}

TEST_F(BehaviorTreeComponentTest, DisablingHaltsTheRunningTaskAndStopsTicking) {
  // Frame 1: the first Counter succeeds at its only update and the second starts in the same tick.
  // Frame 2 resumes the second alone. That makes 2 starts, 3 updates and 1 end before the
  // component is disabled.
  BehaviorTree* c = AddTree("<Sequence><Counter runFor=\"1\"/><Counter/></Sequence>");
  Frames(2);
  c->SetEnabled(false);
  EXPECT_EQ(Counter::counts().ends, 2) << "the first ended on its own, the second was halted";
  Frames(2);
  // Still the 3 updates made before disabling, one by the first Counter and two by the second; the
  // two frames since then added none.
  EXPECT_EQ(Counter::counts().updates, 3);
  c->SetEnabled(true);  // startWhenEnabled: from the root again
  Frames(1);
  // Starting from the root runs both Counters again, 2 + 2 starts. Resuming the second one would
  // have left fewer.
  EXPECT_EQ(Counter::counts().starts, 4);
  EXPECT_EQ(Counter::counts().awakes, 2) << "once per task instance";
}

TEST_F(BehaviorTreeComponentTest, DeactivatingOrDestroyingTheObjectHaltsTheTree) {
  BehaviorTree* c = AddTree("<Counter/>");
  Frames(1);
  // The end is counted before another frame runs, so deactivation itself has to halt the tree
  // rather than leave it to the next update.
  c->gameObject()->SetActive(false);
  EXPECT_EQ(Counter::counts().ends, 1);
  c->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(Counter::counts().starts, 2);
  Scene::Destroy(c->gameObject());
  // The object is already marked for destruction, so this frame must not tick its tree: updates
  // stays at 2 while the halt brings ends to 2.
  Frames(1);
  EXPECT_EQ(Counter::counts().ends, 2);
  EXPECT_EQ(Counter::counts().updates, 2);
}

TEST_F(BehaviorTreeComponentTest, EnableDisableAndRestart) {
  BehaviorTree* c = AddTree("<Counter/>", false);
  Frames(2);
  EXPECT_EQ(Counter::counts().updates, 0) << "waits for EnableBehavior";
  c->EnableBehavior();
  c->EnableBehavior();  // already enabled: nothing
  Frames(2);
  EXPECT_EQ(Counter::counts().starts, 1);
  // Halts the running Counter at once, which is why ends is read before the next frame. The new
  // run's start is checked after one.
  c->Restart();
  EXPECT_EQ(Counter::counts().ends, 1);
  Frames(1);
  EXPECT_EQ(Counter::counts().starts, 2);
  c->DisableBehavior();
  EXPECT_EQ(Counter::counts().ends, 2);
  EXPECT_FALSE(c->IsBehaviorEnabled());
  Frames(2);
  // Two updates before Restart and one after it; the two frames following DisableBehavior add
  // nothing.
  EXPECT_EQ(Counter::counts().updates, 3);
  // A component that is switched off and on again does not start without startWhenEnabled.
  c->EnableBehavior();
  c->SetEnabled(false);
  c->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Counter::counts().updates, 3);
}

TEST_F(BehaviorTreeComponentTest, ATaskStoppingItsOwnTreeEndsOnce) {
  // Registered in the default factory, the same one Build parses with, and before AddTree, since
  // an unknown task name could not be built.
  static const bool registered =
      engine::bt::TaskFactory::Default().Register<StopOwnTree>("StopOwnTree");
  ASSERT_TRUE(registered);
  BehaviorTree* c = AddTree("<Sequence><Counter runFor=\"1\"/><StopOwnTree/></Sequence>");
  // The first frame does all the work: Counter succeeds, StopOwnTree starts in the same tick and
  // stops the tree. The other two frames would expose a second update or a second OnEnd.
  Frames(3);
  EXPECT_EQ(StopOwnTree::updates, 1);
  EXPECT_EQ(StopOwnTree::ends, 1);
  EXPECT_FALSE(c->IsBehaviorEnabled());
  EXPECT_FALSE(c->tree()->IsRunning());
}

TEST_F(BehaviorTreeComponentTest, AFinishedTreeStopsUnlessItRestarts) {
  BehaviorTree* once = AddTree("<Counter runFor=\"2\"/>");
  // Tick 1 answers Running and tick 2 Success, which switches the behavior off, so frames 3 and 4
  // leave tickCount at 2.
  Frames(4);
  EXPECT_EQ(once->tickCount(), 2);
  EXPECT_EQ(once->lastStatus(), engine::bt::TaskStatus::Success);
  EXPECT_FALSE(once->IsBehaviorEnabled());

  // The first tree's object stays in the scene, but its behavior is off, so from here on only the
  // second tree adds to the counts.
  Counter::counts() = {};
  BehaviorTree* again = AddTree("<Counter runFor=\"2\"/>");
  again->restartWhenComplete = true;
  // Ticks 1 and 2 make the first run, ticks 3 and 4 the second: 4 ticks and 2 starts.
  Frames(4);
  EXPECT_EQ(again->tickCount(), 4);
  EXPECT_EQ(Counter::counts().starts, 2);
}

TEST_F(BehaviorTreeComponentTest, SteadyTickingAllocatesNothing) {
  // The trees are built to stay Running while tasks end and start every tick. They use Counter and
  // WriteVector, because Step and Check push strings into the log and would allocate themselves.
  for (int i = 0; i < 10; ++i)
    AddTree(R"(<ReactiveSequence><ForceSuccess><Counter runFor="1"/></ForceSuccess>
        <Parallel success_count="1"><Repeat num_cycles="-1"><WriteVector value="1;2;3" out="{p}"/></Repeat>
        <KeepRunningUntilFailure><Counter runFor="3"/></KeepRunningUntilFailure></Parallel>
        </ReactiveSequence>)");
  // Warm-up before counting, so that work done once, such as OnAwake and the first starts, falls
  // outside the measured frames.
  Frames(5);
  AllocationCounter::Start();
  Frames(120);
  EXPECT_EQ(AllocationCounter::Stop(), 0);
  // Guards against a zero that comes from idle trees. Each tree updates its two Counters once per
  // tick, so 10 trees over 125 frames give 2500.
  EXPECT_GT(Counter::counts().updates, 1000);
}

// Loading from a scene file: the tree file is read with the scene and the variables are set
// before the first tick.
class BehaviorTreeLoadTest : public ::testing::Test {
 protected:
  BehaviorTreeLoadTest() {
    bttest::Factory();
    EXPECT_TRUE(engine::bt::RegisterBtComponents(registry));
    std::filesystem::create_directories(dir / "Res/Bev");
    // "Assets/" in a tree path stands for this root: "Assets/Res/Bev/guide.xml" is read from
    // Res/Bev/guide.xml in the temporary directory.
    engine::Paths::SetContentRoot(dir.path());
  }
  // The content root is global state and would otherwise still point into this test's directory
  // after the directory is gone.
  ~BehaviorTreeLoadTest() override { engine::Paths::Reset(); }

  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // file is complete before Load reads it.
  void WriteTree(const std::string& name, const std::string& xml) {
    std::ofstream(dir / ("Res/Bev/" + name)) << xml;
  }
  // Puts the component's JSON on "staff", beside a second object "ceo" that references can name.
  // It parses a prefab and leaves the scene untouched; "staff.json" is just the name that errors
  // report.
  engine::PrefabLoadResult Load(const std::string& component) {
    const std::string json = R"({"objects": [
        {"id": "ceo", "name": "Ceo"},
        {"id": "staff", "name": "Staff", "components": [ )" +
                             component + " ]} ]}";
    return engine::Prefab::Parse(json, "staff.json", registry);
  }

  testsupport::TempDir dir{"bt-scene"};
  engine::ComponentRegistry registry;
  Scene scene{"bt"};
};

TEST_F(BehaviorTreeLoadTest, ReadsTheTreeAndItsVariables) {
  WriteTree("guide.xml", OneTree(R"(<Sequence><Check id="c" value="{go}"/>
      <WriteVector value="{from}" out="{to}"/></Sequence>)"));
  // The variables cover a plain value, a vector, a reference to another object's Transform and a
  // list that includes the component's own object. "to" is not listed: it comes from WriteVector's
  // output port.
  auto loaded = Load(R"({"type": "BehaviorTree", "tree": "Assets/Res/Bev/guide.xml",
      "variables": [ {"name": "go", "bool": true}, {"name": "from", "vector3": [1, 2, 3]},
                     {"name": "Ceo", "transform": {"ref": "ceo"}},
                     {"name": "gbs", "objects": [{"ref": "ceo"}, {"ref": "staff"}]} ]})");
  ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
  ASSERT_TRUE(scene.Populate(*loaded.prefab));
  auto* c = scene.Find("Staff")->GetComponent<BehaviorTree>();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->tree(), nullptr);
  EXPECT_EQ(c->tree()->source(), "Assets/Res/Bev/guide.xml");
  engine::Transform* ceo = nullptr;
  ASSERT_TRUE(c->blackboard().Get("Ceo", ceo));
  EXPECT_EQ(ceo, scene.Find("Ceo")->transform());
  std::vector<GameObject*> gbs;
  ASSERT_TRUE(c->blackboard().Get("gbs", gbs));
  EXPECT_EQ(gbs, (std::vector<GameObject*>{scene.Find("Ceo"), scene.Find("Staff")}));

  // One update is enough: "go" is true, so Check succeeds and WriteVector copies "from" to "to" in
  // the same tick.
  scene.Update(kDt);
  EXPECT_EQ(c->lastStatus(), engine::bt::TaskStatus::Success);
  Vector3 to{0.0f};
  ASSERT_TRUE(c->blackboard().Get("to", to));
  EXPECT_EQ(to, Vector3(1, 2, 3));
}

// One faulty component and the error it must give. `name` becomes the test's suffix, `field` must
// match exactly, and `reason` need only occur somewhere in the message.
struct BrokenComponent {
  const char* name;
  const char* component;
  const char* field;
  const char* reason;
};

// Found by googletest through argument-dependent lookup, so a failing case prints its name instead
// of the struct's raw bytes.
void PrintTo(const BrokenComponent& c, std::ostream* os) {
  *os << c.name;
}

class BrokenBehaviorTreeTest : public BehaviorTreeLoadTest,
                               public ::testing::WithParamInterface<BrokenComponent> {};

TEST_P(BrokenBehaviorTreeTest, FailsTheSceneNamingTheTreeFault) {
  WriteTree("ok.xml", OneTree(R"(<Check id="c" value="{go}"/>)"));
  WriteTree("bad.xml", OneTree("<Sequence>\n<Check id=\"c\" valu=\"{go}\"/>\n</Sequence>"));
  const BrokenComponent& c = GetParam();
  auto loaded = Load(c.component);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error.file, "staff.json");
  EXPECT_EQ(loaded.error.objectPath, "Staff");
  EXPECT_EQ(loaded.error.field, c.field);
  EXPECT_THAT(loaded.error.reason, ::testing::HasSubstr(c.reason));
}

// Faults in a single variable carry its index in the field path, as in variables[0].float. The
// cases use ok.xml where the tree must load, so that the variable is the one fault left.
const BrokenComponent kBrokenComponents[] = {
    {"NoTree", R"({"type": "BehaviorTree"})", "BehaviorTree.tree", "missing"},
    {"MissingFile", R"({"type": "BehaviorTree", "tree": "Assets/Res/Bev/none.xml"})",
     "BehaviorTree.tree", "Assets/Res/Bev/none.xml: cannot open the file"},
    {"FaultInTheFile", R"({"type": "BehaviorTree", "tree": "Assets/Res/Bev/bad.xml"})",
     "BehaviorTree.tree",
     "Assets/Res/Bev/bad.xml:4: node 'Main/Sequence/Check': attribute 'value': missing required "
     "port"},
    {"VariableOfTheWrongType",
     R"({"type": "BehaviorTree", "tree": "Assets/Res/Bev/ok.xml", "variables": [{"name": "go", "float": 1}]})",
     "BehaviorTree.variables[0].float", "blackboard entry 'go' holds bool, not float"},
    {"VariableWithTwoValues",
     R"({"type": "BehaviorTree", "tree": "Assets/Res/Bev/ok.xml", "variables": [{"name": "go", "bool": true, "int": 1}]})",
     "BehaviorTree.variables[0].int", "one value"},
    {"VariableWithoutValue",
     R"({"type": "BehaviorTree", "tree": "Assets/Res/Bev/ok.xml", "variables": [{"name": "go"}]})",
     "BehaviorTree.variables[0].name", "needs one value"},
};

// The names end up in the test names, where googletest demands that they be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, BrokenBehaviorTreeTest, ::testing::ValuesIn(kBrokenComponents),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
