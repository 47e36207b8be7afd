/*
 * Drives EntityManager through showing, hiding, pooling, attaching and shutting down entities
 * whose prefabs are JSON files in a temporary content directory. ShowEntity only queues a request;
 * the manager's Update completes it and puts a success or failure event into the event pool, and
 * the pool's own Update delivers that to the fixture, which keeps it in shown or failed. Objects
 * given up by the manager go away when the scene processes its destroyed list. Frame() runs these
 * three steps in that order, while some tests call them singly to look at the state in between.
 * The logic class logs its callbacks, so tests can check their order.
 */
#include "engine/framework/EntityManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Paths.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/ShowEntityFailureEventArgs.h"
#include "engine/framework/ShowEntitySuccessEventArgs.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/ObjectRef.h"
#include "engine/scene/Scene.h"
#include "support/TempDir.h"
#include "support/alloc/AllocationCounter.h"

namespace {

using engine::EntityLogic;
using engine::GameEventArgs;
using engine::Scene;
using engine::ShowEntityFailureEventArgs;
using engine::ShowEntitySuccessEventArgs;
using engine::Transform;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Given without an extension here and with .json in kCup, so both spellings are exercised; either
// way the file lies under the content root without the leading Assets.
constexpr const char* kEmpty = "Assets/Res/EntityRes/MapEmptyEntity";
constexpr const char* kCup = "Assets/Res/EntityRes/Cup.json";

class Probe : public engine::Component {
 public:
  int value = 0;
};

// Counts and logs the callbacks it receives. The log is what proves order, for example that a
// detach comes before the hide, while the counters serve tests that only need totals.
class TestLogic : public EntityLogic {
 public:
  int inits = 0, shows = 0, hides = 0, recycles = 0, updates = 0;
  float lastElapse = 0, lastRealElapse = 0;
  bool lastHideWasShutdown = false;
  std::string lastShowData;
  std::vector<std::string> log;
  std::function<void()> onUpdate;

  void OnInit(const std::any& userData) override {
    EntityLogic::OnInit(userData);
    ++inits;
    log.push_back("OnInit");
  }
  void OnShow(const std::any& userData) override {
    EntityLogic::OnShow(userData);
    ++shows;
    // The active state is written into the log entry itself, because it has to be observed at the
    // moment of the callback: the object must already be active when OnShow runs.
    log.push_back(gameObject()->activeInHierarchy() ? "OnShow(active)" : "OnShow(inactive)");
    // The pointer form of any_cast gives null for empty data or another type instead of throwing,
    // so shows without a string are recorded as "".
    const auto* text = std::any_cast<std::string>(&userData);
    lastShowData = text ? *text : "";
  }
  void OnHide(bool isShutdown, const std::any& userData) override {
    EntityLogic::OnHide(isShutdown, userData);
    ++hides;
    lastHideWasShutdown = isShutdown;
    log.push_back("OnHide");
  }
  void OnRecycle() override {
    ++recycles;
    log.push_back("OnRecycle");
  }
  void OnUpdate(float elapse, float realElapse) override {
    ++updates;
    lastElapse = elapse;
    lastRealElapse = realElapse;
    // Calling an empty std::function throws, and most tests leave this hook unset.
    if (onUpdate) onUpdate();
  }
  void OnAttachTo(EntityLogic* parent, Transform* at, const std::any& userData) override {
    EntityLogic::OnAttachTo(parent, at, userData);
    // The entry holds the other entity's id and the transform's name, as in
    // "OnAttachTo:-1:Handle".
    log.push_back("OnAttachTo:" + std::to_string(parent->Id()) + ":" + at->name());
  }
  void OnAttached(EntityLogic* child, Transform* at, const std::any& userData) override {
    EntityLogic::OnAttached(child, at, userData);
    log.push_back("OnAttached:" + std::to_string(child->Id()) + ":" + at->name());
  }
  void OnDetachFrom(EntityLogic* parent, const std::any& userData) override {
    EntityLogic::OnDetachFrom(parent, userData);
    log.push_back("OnDetachFrom:" + std::to_string(parent->Id()));
  }
  void OnDetached(EntityLogic* child, const std::any& userData) override {
    EntityLogic::OnDetached(child, userData);
    log.push_back("OnDetached:" + std::to_string(child->Id()));
  }
};

// A second logic type, used to show that pooled instances are tied to their logic and, since it
// records nothing, to keep the allocation count free of the test's own work.
class OtherLogic : public EntityLogic {};

// Event arguments go back to a reference pool after delivery, so the handlers copy the fields they
// need rather than keep the event.
struct Shown {
  EntityLogic* logic;
  int id;
  std::any userData;
};
struct Failed {
  int id;
  std::string group;
  std::string error;
};

// Builds the small world the tests share. Each test gets a new instance with its own content
// directory, so files written or removed by one test do not affect the next.
class EntityManagerTest : public ::testing::Test {
 protected:
  EntityManagerTest() {
    engine::Paths::SetContentRoot(content.path());
    std::filesystem::create_directories(content / "Res" / "EntityRes");
    WritePrefab("MapEmptyEntity", R"({"objects": [ {"name": "MapEmptyEntity"} ]})");
    WritePrefab("Cup", R"({"objects": [ {"name": "Cup",
        "components": [ {"type": "Probe", "value": 3} ],
        "children": [ {"name": "Handle", "transform": {"position": [0, 1, 0]}} ]} ]})");
    // Binds the JSON type name to the class and its reader. The read of "value" is what makes a
    // Probe without that field fail to load, which the failure test relies on.
    registry.Register<Probe>("Probe",
                             [](Probe& p, engine::FieldReader& r) { r.Read("value", p.value); });
    events.Subscribe(ShowEntitySuccessEventArgs::EventId, [this](void*, const GameEventArgs& e) {
      const auto& s = static_cast<const ShowEntitySuccessEventArgs&>(e);
      // Applied to a dereferenced polymorphic pointer, typeid gives the dynamic type, so the event
      // must name the concrete logic class and not EntityLogic.
      EXPECT_EQ(s.entityLogicType, &typeid(*s.entityLogic));
      shown.push_back({s.entityLogic, s.entityId, s.userData});
    });
    events.Subscribe(ShowEntityFailureEventArgs::EventId, [this](void*, const GameEventArgs& e) {
      const auto& f = static_cast<const ShowEntityFailureEventArgs&>(e);
      failed.push_back({f.entityId, f.entityGroupName, f.errorMessage});
    });
    // The large times and the capacity of 256 keep parked instances of this group alive far beyond
    // the few simulated seconds of a test; cases about expiry or overflow add groups of their own.
    EXPECT_TRUE(entities.AddEntityGroup("Map", 36000, 256, 36000, 1));
  }
  // The content root is process-wide state and points into a directory that is about to be
  // deleted.
  ~EntityManagerTest() override { engine::Paths::Reset(); }

  void WritePrefab(const std::string& name, const std::string& json) {
    std::ofstream(content / "Res" / "EntityRes" / (name + ".json")) << json;
  }

  // The order matters: the manager's update queues the events that the pool then delivers in the
  // same frame, and destruction comes last. Real time is passed as twice the game time so that a
  // test can tell the two apart: 0.5 arrives as 0.5 and 1.0.
  void Frame(float dt = 0.016f) {
    entities.Update(dt, dt * 2);
    events.Update();
    scene.ProcessDestroyed();
  }

  // Null both when no such entity is shown and when its logic is of another type.
  TestLogic* Logic(int id) { return dynamic_cast<TestLogic*>(entities.GetEntity(id)); }

  testsupport::TempDir content;
  engine::ComponentRegistry registry;
  engine::EventPool events;
  Scene scene{"entities"};
  // Constructed from events, scene and registry, so it must stay declared below them: members are
  // built in this order and destroyed in reverse, which ends the manager first.
  engine::EntityManager entities{events, scene, registry};
  std::vector<Shown> shown;
  std::vector<Failed> failed;
};

TEST_F(EntityManagerTest, ShowCompletesOnTheNextUpdateAndReportsQueued) {
  entities.ShowEntity<TestLogic>(-1, kEmpty, "Map", 0, std::any(std::string("data")));
  EXPECT_TRUE(entities.IsLoadingEntity(-1));
  EXPECT_FALSE(entities.HasEntity(-1));
  // Pumping the event pool alone must not complete a show; that is the work of the manager's
  // update.
  events.Update();
  EXPECT_TRUE(shown.empty());

  // Update is called directly instead of through Frame, to see the entity already shown while its
  // success event is still queued.
  entities.Update(0.016f, 0.016f);
  EXPECT_FALSE(entities.IsLoadingEntity(-1));
  TestLogic* logic = Logic(-1);
  ASSERT_NE(logic, nullptr);
  EXPECT_THAT(logic->log, ElementsAre("OnInit", "OnShow(active)"));
  EXPECT_EQ(logic->lastShowData, "data");
  EXPECT_EQ(logic->Id(), -1);
  EXPECT_EQ(logic->Name(), "MapEmptyEntity(Clone)");
  EXPECT_EQ(logic->EntityAssetName(), kEmpty);
  EXPECT_TRUE(logic->Available());
  EXPECT_TRUE(logic->Visible());
  EXPECT_EQ(logic->CachedTransform()->parent(), entities.GetEntityGroup("Map")->Root());
  EXPECT_EQ(entities.GetEntityGroup("Map")->EntityCount(), 1);
  EXPECT_TRUE(shown.empty()) << "the success event waits for the event pool";

  events.Update();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].logic, logic);
  EXPECT_EQ(shown[0].id, -1);
  EXPECT_EQ(std::any_cast<std::string>(shown[0].userData), "data");
  EXPECT_TRUE(failed.empty());
}

TEST_F(EntityManagerTest, ReusedInstanceKeepsItsLogicAndIsInitialisedOnce) {
  entities.ShowEntity<TestLogic>(-1, kEmpty, "Map");
  Frame();
  TestLogic* first = Logic(-1);
  ASSERT_NE(first, nullptr);

  // Hiding takes effect within the call: the checks below see the entity gone, its callbacks run
  // and the instance parked before another frame has passed.
  entities.HideEntity(-1, std::any(1));
  EXPECT_FALSE(entities.HasEntity(-1));
  EXPECT_THAT(first->log, ElementsAre("OnInit", "OnShow(active)", "OnHide", "OnRecycle"));
  EXPECT_FALSE(first->gameObject()->activeSelf());
  EXPECT_FALSE(first->Available());
  EXPECT_EQ(entities.GetEntityGroup("Map")->ParkedInstanceCount(), 1);

  entities.ShowEntity<TestLogic>(-2, kEmpty, "Map");
  Frame();
  TestLogic* second = Logic(-2);
  EXPECT_EQ(second, first) << "the parked instance is reused";
  // Reuse skips OnInit and repeats OnShow, so anything a logic sets up per show belongs in OnShow.
  EXPECT_EQ(second->inits, 1);
  EXPECT_EQ(second->shows, 2);
  EXPECT_EQ(second->Id(), -2);
  EXPECT_TRUE(second->gameObject()->activeSelf());
  EXPECT_EQ(entities.GetEntityGroup("Map")->ParkedInstanceCount(), 0);

  // A different logic type never takes over a parked instance of another.
  entities.HideEntity(-2);
  entities.ShowEntity<OtherLogic>(-3, kEmpty, "Map");
  Frame();
  // The new entity gets an object of its own and the TestLogic instance stays parked, which is why
  // the count below is 1 and not 0.
  EXPECT_NE(entities.GetEntity(-3)->gameObject(), first->gameObject());
  EXPECT_EQ(entities.GetEntityGroup("Map")->ParkedInstanceCount(), 1);
}

TEST_F(EntityManagerTest, ReferencesIntoAPooledInstanceHoldUntilItIsReleased) {
  entities.ShowEntity<TestLogic>(-1, kEmpty, "Map");
  Frame();
  engine::ObjectRef<TestLogic> logic = Logic(-1);
  engine::ObjectRef<Transform> root = logic->CachedTransform();
  ASSERT_NE(logic.get(), nullptr);

  // Hidden and parked: the same object, so the references stay good, and shown again.
  entities.HideEntity(-1);
  // This frame would carry out a pending destruction, so the reference surviving it shows that
  // hiding only parked the object.
  Frame();
  EXPECT_NE(logic.get(), nullptr);
  entities.ShowEntity<TestLogic>(-2, kEmpty, "Map");
  Frame();
  EXPECT_EQ(logic.get(), Logic(-2));
  EXPECT_EQ(root.get(), Logic(-2)->CachedTransform());

  // Released when the group lets parked instances go: then they read null.
  ASSERT_TRUE(entities.AddEntityGroup("Brief", 1, 1, 1, 0));
  entities.ShowEntity<TestLogic>(-3, kEmpty, "Brief");
  Frame();
  engine::ObjectRef<TestLogic> brief = Logic(-3);
  entities.HideEntity(-3);
  EXPECT_NE(brief.get(), nullptr) << "parked, not released";
  // At most ten frames, so a group that never lets go ends the loop and fails the check below
  // instead of hanging the test.
  for (int i = 0; i < 10 && entities.GetEntityGroup("Brief")->ParkedInstanceCount() > 0; ++i)
    Frame(0.5f);
  EXPECT_EQ(entities.GetEntityGroup("Brief")->ParkedInstanceCount(), 0);
  // Frame processes destroyed objects after the group has released the instance, so the reference
  // already reads null when the loop ends.
  EXPECT_EQ(brief.get(), nullptr);
}

TEST_F(EntityManagerTest, OnUpdateRunsEveryFrameOnlyWhileShown) {
  entities.ShowEntity<TestLogic>(-1, kEmpty, "Map");
  Frame(0.5f);
  TestLogic* logic = Logic(-1);
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(logic->updates, 1) << "shown entities update in the frame they appear";
  EXPECT_FLOAT_EQ(logic->lastElapse, 0.5f);
  EXPECT_FLOAT_EQ(logic->lastRealElapse, 1.0f);
  Frame();
  Frame();
  // One update from the frame of the show plus two more frames.
  EXPECT_EQ(logic->updates, 3);
  entities.HideEntity(-1);
  Frame();
  Frame();
  // The parked logic object is still there to be read, and its count must not have moved.
  EXPECT_EQ(logic->updates, 3);
}

TEST_F(EntityManagerTest, HidingDuringAnotherEntitysUpdateIsSafe) {
  for (int id : {-1, -2, -3}) entities.ShowEntity<TestLogic>(id, kEmpty, "Map");
  Frame();
  TestLogic* a = Logic(-1);
  TestLogic* b = Logic(-2);
  TestLogic* c = Logic(-3);
  ASSERT_TRUE(a && b && c);
  // c hides a (already updated this frame), a hides b (not yet updated), b would hide itself.
  a->onUpdate = [&] { entities.HideEntity(-2); };
  b->onUpdate = [&] { entities.HideEntity(-2); };
  c->onUpdate = [&] { entities.HideEntity(-1); };
  // The first frame left each at one update. Now a updates and hides b, so b is passed over and
  // its own callback never runs; c then updates and hides a. That gives 2, 1 and 2 updates, with a
  // and b hidden once each.
  Frame();
  EXPECT_EQ(a->updates, 2);
  EXPECT_EQ(b->updates, 1) << "hidden before its turn";
  EXPECT_EQ(c->updates, 2);
  EXPECT_EQ(b->hides, 1);
  EXPECT_EQ(a->hides, 1);
  EXPECT_THAT(entities.GetAllLoadedEntities(), ElementsAre(c));
  // c's callback asks again to hide -1, which is no longer shown; c must simply carry on.
  Frame();
  EXPECT_EQ(c->updates, 3);
}

TEST_F(EntityManagerTest, RequestsThatCannotBeShownFireFailureEvents) {
  // The Probe here has no "value" field and Twins below has two root objects; both are valid JSON,
  // so they fail only once the prefab is built from it.
  WritePrefab("Broken", R"({"objects": [ {"name": "B", "components": [ {"type": "Probe"} ]} ]})");
  WritePrefab("Twins", R"({"objects": [ {"name": "A"}, {"name": "B"} ]})");
  entities.ShowEntity<TestLogic>(-1, kEmpty, "Map");
  Frame();
  entities.ShowEntity<TestLogic>(-2, kEmpty, "Map");  // still loading below

  // One bad request and the fragments its error message must contain, so the full wording of the
  // messages can change freely.
  struct Case {
    int id;
    const char* asset;
    const char* group;
    std::vector<const char*> mentions;
  };
  const Case cases[] = {
      {-1, kEmpty, "Map", {"already shown"}},
      {-2, kEmpty, "Map", {"already loading"}},
      {-3, kEmpty, "Nowhere", {"entity group 'Nowhere' does not exist"}},
      {-4, "Assets/Res/EntityRes/Nope", "Map", {"Nope.json", "cannot open"}},
      {-5, "Assets/Res/EntityRes/Broken", "Map", {"Broken.json", "Probe.value", "missing field"}},
      {-6, "Assets/Res/EntityRes/Twins", "Map", {"exactly one root"}},
      {-7, "Assets/../outside", "Map", {"does not name a file"}},
  };
  for (const Case& c : cases) entities.ShowEntity<TestLogic>(c.id, c.asset, c.group);
  // One frame must bring all seven failures, in the order the requests were made, since the loop
  // below pairs them with the cases by index.
  Frame();

  ASSERT_EQ(failed.size(), std::size(cases));
  for (size_t i = 0; i < failed.size(); ++i) {
    SCOPED_TRACE(cases[i].id);
    EXPECT_EQ(failed[i].id, cases[i].id);
    EXPECT_EQ(failed[i].group, cases[i].group);
    for (const char* m : cases[i].mentions) EXPECT_THAT(failed[i].error, HasSubstr(m));
    // Ids -1 and -2 do exist, thanks to the valid requests made before the table; only the ids
    // from -3 down must have left nothing behind.
    if (cases[i].id < -2) {
      EXPECT_FALSE(entities.HasEntity(cases[i].id));
    }
    EXPECT_FALSE(entities.IsLoadingEntity(cases[i].id));
  }
  EXPECT_EQ(Logic(-1)->shows, 1) << "the first show is untouched by the duplicate";
  EXPECT_NE(Logic(-2), nullptr) << "the loading request still completes";
  // Two successes for the two valid requests; a refused duplicate must not add another.
  EXPECT_EQ(shown.size(), 2u);
}

TEST_F(EntityManagerTest, HidingALoadingEntityCancelsItSilently) {
  entities.ShowEntity<TestLogic>(-1, kEmpty, "Map");
  // No frame has run since the request, so it is still waiting; after the cancel neither a success
  // nor a failure may arrive.
  entities.HideEntity(-1);
  EXPECT_FALSE(entities.IsLoadingEntity(-1));
  Frame();
  EXPECT_FALSE(entities.HasEntity(-1));
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(failed.empty());
}

TEST_F(EntityManagerTest, PrefabsAreInstantiatedWithTheirComponentsAndCached) {
  entities.ShowEntity<TestLogic>(-1, kCup, "Map");
  Frame();
  ASSERT_NE(Logic(-1), nullptr);
  EXPECT_EQ(Logic(-1)->Name(), "Cup(Clone)");
  ASSERT_NE(Logic(-1)->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(Logic(-1)->GetComponent<Probe>()->value, 3);

  // With the file gone, the next show can only succeed from memory. Entity -1 is still shown and
  // the logic type differs, so no parked instance can stand in for the prefab.
  std::filesystem::remove(content / "Res" / "EntityRes" / "Cup.json");
  entities.ShowEntity<OtherLogic>(-2, kCup, "Map");
  Frame();
  EXPECT_TRUE(entities.HasEntity(-2)) << "the loaded prefab is cached";
  EXPECT_TRUE(failed.empty());
}

TEST_F(EntityManagerTest, GroupsKeepAtMostCapacityParkedInstances) {
  ASSERT_TRUE(entities.AddEntityGroup("Small", 1, 1, 1, 0));
  // A second group of the same name is refused with false.
  EXPECT_FALSE(entities.AddEntityGroup("Small", 1, 1, 1, 0));
  for (int id : {-1, -2}) entities.ShowEntity<TestLogic>(id, kEmpty, "Small");
  Frame();
  entities.HideEntity(-1);
  // The group holds one parked instance, so with two hidden one of them has to go.
  entities.HideEntity(-2);
  engine::EntityGroup* group = entities.GetEntityGroup("Small");
  EXPECT_EQ(group->ParkedInstanceCount(), 1);
  // Destruction is deferred, so the surplus object leaves the group's root only here.
  scene.ProcessDestroyed();
  EXPECT_EQ(group->Root()->childCount(), 1);

  // The one left expires: parked for at least 1 s when the 1 s release interval comes round.
  Frame(0.3f);
  // Expiry runs on real time, which Frame passes doubled: two frames of 0.3 give 1.2 s and cross
  // the limit, while the game time, 0.6 s, would not.
  Frame(0.3f);
  EXPECT_EQ(group->ParkedInstanceCount(), 0);
  EXPECT_EQ(group->Root()->childCount(), 0);
}

TEST_F(EntityManagerTest, AttachedEntitiesFollowTheirParentAndHideWithIt) {
  entities.ShowEntity<TestLogic>(-1, kCup, "Map");
  entities.ShowEntity<TestLogic>(-2, kEmpty, "Map");
  Frame();
  TestLogic* cup = Logic(-1);
  TestLogic* spoon = Logic(-2);
  // Drops the entries from showing, so that the checks below see the attach and detach callbacks
  // from the start of the log.
  cup->log.clear();
  spoon->log.clear();

  // Attaching to itself or to a child that does not exist is refused without any callback, as the
  // logs checked below contain only the one successful attach.
  EXPECT_FALSE(entities.AttachEntity(-2, -2));
  EXPECT_FALSE(entities.AttachEntity(-2, -1, "NoSuchChild"));
  ASSERT_TRUE(entities.AttachEntity(-2, -1, "Handle"));
  EXPECT_EQ(spoon->CachedTransform()->parent(), cup->CachedTransform()->Find("Handle"));
  EXPECT_EQ(entities.GetParentEntity(-2), cup);
  EXPECT_THAT(entities.GetChildEntities(-1), ElementsAre(spoon));
  EXPECT_THAT(spoon->log, ElementsAre("OnAttachTo:-1:Handle"));
  EXPECT_THAT(cup->log, ElementsAre("OnAttached:-2:Handle"));
  // The spoon already hangs under the cup, so the reverse attach would make each the ancestor of
  // the other.
  EXPECT_FALSE(entities.AttachEntity(-1, -2)) << "would make a loop";

  entities.HideEntity(-1);
  EXPECT_FALSE(entities.HasEntity(-2)) << "children are hidden with their parent";
  // Hiding the parent detaches the child first, then hides and parks it like any other entity.
  EXPECT_THAT(spoon->log,
              ElementsAre("OnAttachTo:-1:Handle", "OnDetachFrom:-1", "OnHide", "OnRecycle"));
  // The child is back under its own group's root and not left inside the cup's hierarchy, which
  // goes through hiding on its own.
  EXPECT_EQ(spoon->CachedTransform()->parent(), entities.GetEntityGroup("Map")->Root());
}

TEST_F(EntityManagerTest, ShutdownHidesEverythingAsShutdown) {
  entities.ShowEntity<TestLogic>(-1, kEmpty, "Map");
  Frame();
  TestLogic* logic = Logic(-1);
  entities.Shutdown();
  // Read before ProcessDestroyed, which ends the objects for good; the logic pointer must not be
  // used after that call.
  EXPECT_EQ(logic->hides, 1);
  EXPECT_TRUE(logic->lastHideWasShutdown);
  EXPECT_EQ(entities.EntityCount(), 0);
  scene.ProcessDestroyed();
  EXPECT_EQ(scene.rootCount(), 0);
}

}  // namespace

// Shows queued in one frame complete highest priority first, and in the order asked among
// equal priorities.
TEST_F(EntityManagerTest, QueuedShowsCompleteByPriorityThenInOrder) {
  // Ids are the index plus one: priority 9 goes to ids 4 and 7, 5 to 2 and 5, 0 to 1 and 3, and -2
  // to 6, which read in that order is the expected list.
  const int priorities[] = {0, 5, 0, 9, 5, -2, 9};
  for (int i = 0; i < 7; ++i)
    entities.ShowEntity<TestLogic>(i + 1, kEmpty, "Map", priorities[i], std::any(i + 1));
  Frame();
  std::vector<int> order;
  for (const Shown& s : shown) order.push_back(s.id);
  EXPECT_THAT(order, ElementsAre(4, 7, 2, 5, 1, 3, 6));
}

// Showing and hiding pooled entities again and again (the coffee cups of a machine) allocates
// nothing once the first round has made the instances, the id tables' nodes and the queues
// (the success events included). The logic records nothing, so what is counted is the manager's.
TEST_F(EntityManagerTest, ShowingAndHidingPooledEntitiesAllocatesNothingInSteadyState) {
  // Both strings are built once, outside the counted rounds, so that the caller's arguments do not
  // show up in the count.
  const std::string asset = kCup;  // longer than a short string holds in place
  const std::string group = "Map";
  // The fixture's own handler appends to this list on delivery; with room reserved, the 184
  // entries never make it grow while counting.
  shown.reserve(4096);
  int nextId = 1;
  // Shows eight entities under new ids, completes them, then hides them and runs one more frame.
  // Ids are never reused, so the id tables see new keys each round while the instances are the
  // same eight.
  auto round = [&] {
    const int first = nextId;
    for (int i = 0; i < 8; ++i)
      entities.ShowEntity<OtherLogic>(nextId++, asset, group, i % 3, std::any(i));
    Frame();
    for (int id = first; id < nextId; ++id) entities.HideEntity(id);
    Frame();
  };
  // Warm-up: three rounds of eight give the 24 events checked next, and leave eight parked
  // instances for the counted rounds to reuse.
  for (int i = 0; i < 3; ++i) round();
  ASSERT_EQ(shown.size(), 24u);
  AllocationCounter::Start();
  for (int i = 0; i < 20; ++i) round();
  EXPECT_EQ(AllocationCounter::Stop(), 0);
  EXPECT_EQ(shown.size(), 24u + 160u);
  // Still eight after 23 rounds: no round had to create an extra instance.
  EXPECT_EQ(entities.GetEntityGroup("Map")->ParkedInstanceCount(), 8);
}
