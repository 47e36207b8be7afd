/*
 * Checks when a scene calls the lifecycle callbacks of its components, and in which order.
 * Recorder components append "tag:event" lines to one shared log, and the tests drive the scene's
 * phases by hand and compare the log with the expected sequence. Creating a recorded object
 * already logs its Awake and OnEnable, so tests usually clear the log before the step they look
 * at. Destruction has two stages: Destroy marks the target, and ProcessDestroyed later runs the
 * callbacks and removes it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Scene;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using EventLog = std::vector<std::string>;

// Writes "<tag>:<event>" for every lifecycle call; hooks let a test act from inside a phase.
class Recorder : public Component {
 public:
  // The log is borrowed and must outlive the component, which still writes to it during scene
  // teardown.
  Recorder(EventLog* log, std::string tag) : m_log(log), m_tag(std::move(tag)) {}
  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void Start() override { Add("Start"); }
  void FixedUpdate(float) override { Add("FixedUpdate"); }
  // The event is logged before the hook runs, so whatever the hook sets off appears after it in
  // the log.
  void Update(float) override {
    Add("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate(float) override { Add("LateUpdate"); }
  void OnDisable() override { Add("OnDisable"); }
  void OnDestroy() override {
    Add("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }

  // Empty unless a test sets it, and then called on every Update, so a hook meant to act once
  // needs its own flag.
  std::function<void(Recorder&)> onUpdate;
  std::function<void(Recorder&)> onDestroy;

 private:
  void Add(const char* what) { m_log->push_back(m_tag + ":" + what); }
  EventLog* m_log;
  std::string m_tag;
};

// Logs nothing; it gives lookups a second type to tell apart from Recorder.
class Plain : public Component {};

class LifecycleTest : public ::testing::Test {
 protected:
  // The object's name doubles as the recorder's tag. Pass false for record to add a recorder later
  // or to leave the object silent.
  GameObject* Make(const std::string& name, GameObject* parent = nullptr, bool record = true) {
    GameObject* o = scene.CreateGameObject(name, parent ? parent->transform() : nullptr);
    if (record) o->AddComponent<Recorder>(&log, name);
    return o;
  }
  // Only the entries of one kind, as their tags.
  EventLog Only(const std::string& what) const {
    EventLog out;
    for (const std::string& line : log) {
      // Splits at the first colon, so a tag must not contain one: "a1:OnEnable" gives the tag "a1"
      // and the event "OnEnable".
      const size_t colon = line.find(':');
      if (line.substr(colon + 1) == what) out.push_back(line.substr(0, colon));
    }
    return out;
  }
  // One whole frame in order, with destruction last so that objects marked in any phase stay
  // reachable until the frame ends.
  void Frame() {
    scene.FixedUpdate(0.02f);
    scene.Update(0.016f);
    scene.LateUpdate(0.016f);
    scene.ProcessDestroyed();
  }

  // Must be declared before the scene: members are destroyed in reverse order, and the dying
  // scene's recorders still write here.
  EventLog log;
  Scene scene{"lifecycle"};
};

TEST_F(LifecycleTest, SetActiveRaisesEnableAndDisableDownTheHierarchyParentFirst) {
  GameObject* root = Make("root");
  GameObject* a = Make("a", root);
  Make("a1", a);
  GameObject* b = Make("b", root);
  Make("b1", b);
  // Two cases that must stay silent when root is switched off: b is already inactive, and a
  // carries a second recorder that is disabled.
  b->SetActive(false);
  a->AddComponent<Recorder>(&log, "a-off")->SetEnabled(false);
  log.clear();

  root->SetActive(false);
  EXPECT_THAT(Only("OnDisable"), ElementsAre("root", "a", "a1"))
      << "the inactive child b and the disabled component get nothing";
  EXPECT_THAT(Only("OnEnable"), IsEmpty());

  log.clear();
  b->SetActive(true);  // the parent is inactive: nothing becomes active
  EXPECT_THAT(log, IsEmpty());
  EXPECT_TRUE(b->activeSelf());
  EXPECT_FALSE(b->activeInHierarchy());

  // b was switched on while root was off, so it is enabled only now, together with b1. The
  // recorder "a-off" stays silent because it is still disabled itself.
  root->SetActive(true);
  EXPECT_THAT(Only("OnEnable"), ElementsAre("root", "a", "a1", "b", "b1"));

  log.clear();
  root->SetActive(true);  // no change, no calls
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(LifecycleTest, SetEnabledRaisesCallbacksOnlyWhileActive) {
  GameObject* o = Make("o", nullptr, false);
  auto* r = o->AddComponent<Recorder>(&log, "r");
  log.clear();
  r->SetEnabled(false);
  EXPECT_THAT(log, ElementsAre("r:OnDisable"));

  // The component is already disabled, so deactivating its object raises no second OnDisable.
  o->SetActive(false);
  r->SetEnabled(true);
  EXPECT_THAT(log, ElementsAre("r:OnDisable")) << "inactive object: no OnEnable yet";
  EXPECT_FALSE(r->isActiveAndEnabled());
  o->SetActive(true);
  EXPECT_THAT(log, ElementsAre("r:OnDisable", "r:OnEnable"));
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisables) {
  GameObject* hidden = Make("hidden");
  hidden->SetActive(false);
  GameObject* o = Make("o");
  log.clear();
  // The object's own active flag is never touched; the callbacks come from the change in its
  // effective state under the new parent.
  o->transform()->SetParent(hidden->transform());
  EXPECT_THAT(log, ElementsAre("o:OnDisable"));
  o->transform()->SetParent(nullptr);
  EXPECT_THAT(log, ElementsAre("o:OnDisable", "o:OnEnable"));
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdate) {
  Make("a");
  log.clear();
  scene.Update(0.016f);
  scene.LateUpdate(0.016f);
  scene.Update(0.016f);
  scene.Update(0.016f);
  EXPECT_THAT(log, ElementsAre("a:Start", "a:Update", "a:LateUpdate", "a:Update", "a:Update"));
}

TEST_F(LifecycleTest, StartAlsoPrecedesTheFirstFixedUpdate) {
  Make("a");
  log.clear();
  // The frame opens with FixedUpdate, so Start runs there and is not repeated before Update.
  Frame();
  EXPECT_THAT(log, ElementsAre("a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"));
}

TEST_F(LifecycleTest, DisabledComponentStartsOnlyOnceEnabled) {
  GameObject* o = Make("o", nullptr, false);
  auto* r = o->AddComponent<Recorder>(&log, "r");
  // Awake and OnEnable already ran when the component was added; disabling it before the first
  // frame holds back Start.
  r->SetEnabled(false);
  log.clear();
  Frame();
  EXPECT_THAT(log, IsEmpty());
  r->SetEnabled(true);
  Frame();
  EXPECT_THAT(log,
              ElementsAre("r:OnEnable", "r:Start", "r:FixedUpdate", "r:Update", "r:LateUpdate"));
}

TEST_F(LifecycleTest, AddComponentAwakesAtOnceAndEnablesOnlyWhenActive) {
  GameObject* active = Make("active", nullptr, false);
  active->AddComponent<Recorder>(&log, "x");
  EXPECT_THAT(log, ElementsAre("x:Awake", "x:OnEnable"));

  log.clear();
  GameObject* inactive = Make("inactive", nullptr, false);
  // Awake does not wait for the object to be active, but OnEnable does, and activating later does
  // not repeat Awake.
  inactive->SetActive(false);
  inactive->AddComponent<Recorder>(&log, "y");
  EXPECT_THAT(log, ElementsAre("y:Awake"));
  inactive->SetActive(true);
  EXPECT_THAT(log, ElementsAre("y:Awake", "y:OnEnable"));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsOnTheNextFrame) {
  GameObject* spawner = Make("spawner");
  GameObject* target = Make("target", nullptr, false);
  auto* s = spawner->GetComponent<Recorder>();
  bool spawned = false;
  // The hook runs on both updates below, and the flag keeps it from adding a second component.
  s->onUpdate = [&](Recorder&) {
    if (!spawned) target->AddComponent<Recorder>(&log, "late");
    spawned = true;
  };
  log.clear();
  scene.Update(0.016f);
  // Awake and OnEnable run inside AddComponent, in the middle of the phase, while Start and Update
  // wait for the next one.
  EXPECT_THAT(log, ElementsAre("spawner:Start", "spawner:Update", "late:Awake", "late:OnEnable"));
  log.clear();
  scene.Update(0.016f);
  EXPECT_THAT(log, ElementsAre("late:Start", "spawner:Update", "late:Update"))
      << "every pending Start runs before the phase's updates";
}

TEST_F(LifecycleTest, DestroyedObjectStaysReachableUntilTheEndOfTheFrame) {
  GameObject* killer = Make("killer");
  GameObject* victim = Make("victim");
  Make("child", victim);
  scene.Update(0.016f);  // everything started
  // The killer was created first and updates first, so the victim is marked before its own turn
  // comes. The hook fires on each Update, so none may follow ProcessDestroyed, when the captured
  // pointer is stale.
  killer->GetComponent<Recorder>()->onUpdate = [&](Recorder&) { Scene::Destroy(victim); };
  log.clear();

  scene.Update(0.016f);
  EXPECT_TRUE(victim->IsDestroyed());
  // Marking spreads at once to child objects and to components.
  EXPECT_TRUE(victim->transform()->GetChild(0)->gameObject()->IsDestroyed());
  EXPECT_TRUE(victim->GetComponent<Recorder>()->IsDestroyed());
  EXPECT_EQ(scene.Find("victim"), victim);
  EXPECT_EQ(scene.Find("victim/child"), victim->transform()->GetChild(0)->gameObject());
  EXPECT_THAT(log, ElementsAre("killer:Update")) << "the victim no longer updates this frame";

  log.clear();
  scene.LateUpdate(0.016f);
  EXPECT_THAT(log, ElementsAre("killer:LateUpdate"));
  log.clear();
  scene.ProcessDestroyed();
  // Children go before their parent, and each object gets OnDisable directly followed by
  // OnDestroy.
  EXPECT_THAT(log, ElementsAre("child:OnDisable", "child:OnDestroy", "victim:OnDisable",
                               "victim:OnDestroy"));
  EXPECT_EQ(scene.Find("victim"), nullptr);
  EXPECT_EQ(scene.rootCount(), 1);
}

TEST_F(LifecycleTest, DestroyedComponentLeavesItsObject) {
  GameObject* o = Make("o");
  o->AddComponent<Plain>();
  auto* r = o->GetComponent<Recorder>();
  scene.Update(0.016f);
  Scene::Destroy(r);
  Scene::Destroy(r);  // repeated: harmless
  log.clear();
  scene.Update(0.016f);
  EXPECT_THAT(log, IsEmpty());
  EXPECT_EQ(o->GetComponent<Recorder>(), r) << "still attached until processed";
  scene.ProcessDestroyed();
  // Each callback comes once although Destroy was called twice.
  EXPECT_THAT(log, ElementsAre("o:OnDisable", "o:OnDestroy"));
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  EXPECT_NE(o->GetComponent<Plain>(), nullptr);
  EXPECT_FALSE(o->IsDestroyed());
}

TEST_F(LifecycleTest, InactiveObjectsAreDestroyedWithoutOnDisable) {
  GameObject* o = Make("o");
  // OnDisable is raised here and cleared from the log, so the destruction has only OnDestroy left
  // to report.
  o->SetActive(false);
  log.clear();
  Scene::Destroy(o);
  scene.ProcessDestroyed();
  EXPECT_THAT(log, ElementsAre("o:OnDestroy"));
}

TEST_F(LifecycleTest, DestroysRequestedFromOnDestroyAreProcessedInTheSameCall) {
  GameObject* first = Make("first");
  GameObject* second = Make("second");
  // The second object is queued while the first is being processed, so a single call has to
  // continue until nothing is pending.
  first->GetComponent<Recorder>()->onDestroy = [&](Recorder&) { Scene::Destroy(second); };
  Scene::Destroy(first);
  log.clear();
  scene.ProcessDestroyed();
  EXPECT_THAT(Only("OnDestroy"), ElementsAre("first", "second"));
  EXPECT_EQ(scene.rootCount(), 0);
  EXPECT_FALSE(scene.HasPendingDestroy());
}

TEST_F(LifecycleTest, DisablingALaterComponentDuringUpdateSkipsItThisFrame) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  scene.Update(0.016f);
  // a was created before b and updates first, so b is switched off before its turn in the same
  // phase.
  a->GetComponent<Recorder>()->onUpdate = [&](Recorder&) { b->SetActive(false); };
  log.clear();
  scene.Update(0.016f);
  EXPECT_THAT(log, ElementsAre("a:Update", "b:OnDisable"));
}

TEST_F(LifecycleTest, SceneTeardownDisablesAndDestroysEverything) {
  // Uses a scene of its own, so that its teardown can be watched while the log is still alive.
  auto local = std::make_unique<Scene>("short-lived");
  GameObject* root = local->CreateGameObject("root");
  root->AddComponent<Recorder>(&log, "root");
  GameObject* child = local->CreateGameObject("child", root->transform());
  child->AddComponent<Recorder>(&log, "child");
  GameObject* off = local->CreateGameObject("off");
  off->AddComponent<Recorder>(&log, "off");
  off->SetActive(false);
  log.clear();
  local.reset();
  // Roots go in creation order, each after its children. The inactive root had its OnDisable
  // earlier and gets only OnDestroy.
  EXPECT_THAT(log, ElementsAre("child:OnDisable", "child:OnDestroy", "root:OnDisable",
                               "root:OnDestroy", "off:OnDestroy"));
}

TEST_F(LifecycleTest, ObjectsMovedToAnotherSceneUpdateAndDieThere) {
  // A local, so it is torn down before the fixture's log that the moved recorders write to.
  Scene other("other");
  GameObject* home = other.CreateGameObject("home");
  GameObject* traveller = Make("traveller");
  Make("luggage", traveller);
  // Reparenting across scenes moves the whole subtree, so the child changes scene as well and the
  // old scene loses its only root.
  traveller->transform()->SetParent(home->transform());
  EXPECT_EQ(traveller->scene(), &other);
  EXPECT_EQ(traveller->transform()->GetChild(0)->gameObject()->scene(), &other);
  EXPECT_EQ(scene.rootCount(), 0);
  log.clear();
  scene.Update(0.016f);
  EXPECT_THAT(log, IsEmpty());
  other.Update(0.016f);
  EXPECT_THAT(Only("Update"), ElementsAre("traveller", "luggage"));

  Scene::Destroy(traveller);
  // Processing the old scene leaves the object alone, because it no longer belongs there.
  scene.ProcessDestroyed();
  EXPECT_EQ(other.Find("home/traveller"), traveller) << "queued on the scene that owns it";
  other.ProcessDestroyed();
  EXPECT_EQ(other.Find("home/traveller"), nullptr);
}

TEST_F(LifecycleTest, ComponentLookupsRespectInactiveObjects) {
  GameObject* root = Make("root", nullptr, false);
  GameObject* off = Make("off", root, false);
  // The leaf's own flag stays on; it counts as inactive because of the parent switched off next.
  GameObject* leaf = Make("leaf", off);
  off->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), leaf->GetComponent<Recorder>());
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 1u);
  root->AddComponent<Plain>();
  // The search starts at an inactive leaf and passes the inactive parent before it reaches root.
  EXPECT_EQ(leaf->GetComponentInParent<Plain>(true), root->GetComponent<Plain>());
  EXPECT_EQ(leaf->GetComponent<Component>(), leaf->GetComponent<Recorder>())
      << "a base type finds derived components";
  EXPECT_EQ(scene.FindObjectOfType<Recorder>(true), leaf->GetComponent<Recorder>());
  EXPECT_EQ(scene.FindObjectOfType<Recorder>(false), nullptr);
}

}  // namespace
