// Physics seen from the scene: collider and rigid body components, pose sync between transforms
// and the world, and the trigger / collision hooks on both objects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::Collision;
using engine::Component;
using engine::GameObject;
using engine::PhysicsSystem;
using engine::Rigidbody;
using engine::Scene;
using engine::SphereCollider;
using engine::Vector3;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// At this step 50 ticks are one second, which the distances below rely on.
constexpr float kDt = 0.02f;

using Log = std::vector<std::string>;

// Logs a missing collider as text, so that it shows up as a wrong entry in the log instead of a
// crash.
std::string NameOf(const Collider* c) {
  return c ? c->gameObject()->name() : "<null>";
}

// Writes "<own object>: <hook> <other object>" for every physics hook. The other side's name is
// read during the call, so a dangling collider would show here.
class HookLog : public Component {
 public:
  Log* log = nullptr;
  // Called after the entry is written, so whatever it sets off appears later in the log than the
  // enter that caused it.
  std::function<void(Collider*)> onEnter;

  void OnTriggerEnter(Collider* other) override {
    Add("enter", NameOf(other));
    if (onEnter) onEnter(other);
  }
  void OnTriggerStay(Collider* other) override { Add("stay", NameOf(other)); }
  void OnTriggerExit(Collider* other) override { Add("exit", NameOf(other)); }
  void OnCollisionEnter(const Collision& c) override {
    // The suffix tells whether the collision carried the other side's rigid body: a wall reads as
    // static, a walker as body.
    Add("collide", NameOf(c.collider) + (c.rigidbody ? " (body)" : " (static)"));
  }

 private:
  void Add(const char* hook, const std::string& other) {
    // With no log set the hook stays silent.
    if (log) log->push_back(gameObject()->name() + ": " + hook + " " + other);
  }
};

// Drives its rigid body by setting the velocity every fixed step, like the player character.
class Walker : public Component {
 public:
  Vector3 velocity{0.0f};
  // Tick calls this after the physics step, so a velocity set here first acts in the following
  // step. The object must have a Rigidbody.
  void FixedUpdate(float) override { GetComponent<Rigidbody>()->SetVelocity(velocity); }
};

// Holds a scene with its physics system and one log that all listeners write to, so the order of
// entries across objects can be checked. Tests place objects with MakeWalker and MakeBox, advance
// with Tick or TickUntil, and read the log whole or through Side.
class ScenePhysicsTest : public ::testing::Test {
 protected:
  // A capsule standing on its object's origin, walking in the ground plane.
  GameObject* MakeWalker(const Vector3& at, const Vector3& velocity) {
    GameObject* o = scene.CreateGameObject("Walker");
    o->transform()->SetPosition(at);
    Rigidbody* body = o->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    // With height and turning frozen the walker can only slide in the ground plane, so its y can
    // be compared exactly.
    body->SetConstraints(engine::kFreezePositionY | engine::kFreezeRotation);
    CapsuleCollider* capsule = o->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.5f);
    capsule->SetHeight(2.0f);
    // Half the height of 2, which puts the bottom of the capsule at the object's origin.
    capsule->SetCenter(Vector3(0.0f, 1.0f, 0.0f));
    Listen(o);
    o->AddComponent<Walker>()->velocity = velocity;
    return o;
  }

  GameObject* MakeBox(const std::string& name, const Vector3& at, const Vector3& size,
                      bool trigger) {
    GameObject* o = scene.CreateGameObject(name);
    o->transform()->SetPosition(at);
    BoxCollider* box = o->AddComponent<BoxCollider>();
    // Full edge lengths, not half extents: a size of 2 around y = 1 reaches from 0 to 2.
    box->SetSize(size);
    box->SetTrigger(trigger);
    Listen(o);
    return o;
  }

  HookLog* Listen(GameObject* o) {
    HookLog* hooks = o->AddComponent<HookLog>();
    hooks->log = &log;
    return hooks;
  }

  // One fixed step as the application runs it.
  void Tick(int steps = 1) {
    for (int i = 0; i < steps; ++i) {
      // The order matters to the tests: events of a step are delivered before the components'
      // FixedUpdate, and objects destroyed by either are removed at the end of the same tick.
      physics.Step(kDt);
      physics.DispatchEvents();
      scene.FixedUpdate(kDt);
      scene.ProcessDestroyed();
    }
  }

  // Ticks until `entry` is logged; false after `limit` steps.
  bool TickUntil(const std::string& entry, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      // Looked up before ticking, so the scene stops right after the tick that logged the entry
      // and nothing later is in the log.
      if (std::find(log.begin(), log.end(), entry) != log.end()) return true;
      Tick();
    }
    return false;
  }

  // One object's entries without its name, repeated entries shown once.
  Log Side(const std::string& object) const {
    Log out;
    // The colon is part of the prefix, so an object whose name merely begins the same way is not
    // matched.
    const std::string prefix = object + ": ";
    for (const std::string& line : log) {
      if (line.rfind(prefix, 0) != 0) continue;
      std::string entry = line.substr(prefix.size());
      // Only neighbours are merged: enter, stay, stay, exit becomes three entries, while enter,
      // exit, enter keeps all three and a second entry stays visible.
      if (out.empty() || out.back() != entry) out.push_back(entry);
    }
    return out;
  }

  Log log;                // outlives the scene, whose teardown still sends Exit
  PhysicsSystem physics;  // before the scene: components join it when enabled
  Scene scene{"physics"};
};

// The gate spans x from -1 to 1 and the capsule's radius is 0.5, so they overlap while the walker
// is between -1.5 and 1.5. It starts and ends well clear of that.
TEST_F(ScenePhysicsTest, WalkerThroughATriggerGetsEnterStayExitOnBothObjects) {
  GameObject* walker = MakeWalker(Vector3(-4.0f, 0.0f, 0.0f), Vector3(4.0f, 0.0f, 0.0f));
  MakeBox("Gate", Vector3(0.0f, 1.0f, 0.0f), Vector3(2.0f, 2.0f, 2.0f), true);
  Tick(100);  // 2 s at 4 m/s: from x = -4 to x = 4
  EXPECT_THAT(Side("Walker"), ElementsAre("enter Gate", "stay Gate", "exit Gate"));
  EXPECT_THAT(Side("Gate"), ElementsAre("enter Walker", "stay Walker", "exit Walker"));
  // The body's pose came back into the transform, in its plane. The first step ran before the
  // first FixedUpdate set the velocity.
  EXPECT_NEAR(walker->transform()->position().x, -4.0f + 99 * 4.0f * kDt, 1e-3f);
  // Compared exactly, since a frozen axis must not drift even by rounding.
  EXPECT_EQ(walker->transform()->position().y, 0.0f);
  // No pair may be left over once the walker is out, or a later exit would be sent for it.
  EXPECT_EQ(physics.TriggerPairCount(), 0u);
}

struct LeaveCase {
  const char* name;
  std::function<void(GameObject& gate)> leave;
  // False only when the whole gate object is destroyed, as its listener goes with it.
  bool gateHearsExit;                          // the gate's own components get Exit too
  // Empty where the case has no way back; the test then ends early.
  std::function<void(GameObject& gate)> back;  // puts the gate back, if it can come back
};

class LeavingTheWorldWhileInside : public ScenePhysicsTest,
                                   public ::testing::WithParamInterface<LeaveCase> {};

// Whatever way the gate leaves physics, those still present must hear the exit at that moment, not
// at the next step. The walker is brought to rest inside the gate first, so the exit can't come
// from its own movement.
TEST_P(LeavingTheWorldWhileInside, SendsExitAtOnceToTheObjectsStillThere) {
  const LeaveCase& c = GetParam();
  GameObject* walker = MakeWalker(Vector3(-3.0f, 0.0f, 0.0f), Vector3(4.0f, 0.0f, 0.0f));
  GameObject* gate = MakeBox("Gate", Vector3(0.0f, 1.0f, 0.0f), Vector3(3.0f, 2.0f, 3.0f), true);
  ASSERT_TRUE(TickUntil("Walker: enter Gate"));
  // Overlap begins at x = -2, and ten steps of 0.08 m carry the walker about 0.8 m further in.
  Tick(10);  // well inside
  walker->GetComponent<Walker>()->velocity = Vector3(0.0f);
  // The first of these steps still moves, because the new velocity is only applied in the
  // FixedUpdate after it.
  Tick(5);
  ASSERT_EQ(log.back(), "Walker: stay Gate");

  log.clear();
  c.leave(*gate);
  // Carries out the pending destruction in the cases that use Destroy, without running a physics
  // step.
  scene.ProcessDestroyed();
  // Exit came before any further step, and while the collider still existed.
  if (c.gateHearsExit)
    EXPECT_THAT(log, ElementsAre("Gate: exit Walker", "Walker: exit Gate"));
  else
    EXPECT_THAT(log, ElementsAre("Walker: exit Gate"));
  EXPECT_EQ(physics.TriggerPairCount(), 0u);

  log.clear();
  Tick(10);
  // Only enter and stay are ruled out, because a gate turned solid may well report a collision
  // with the walker standing in it.
  for (const std::string& line : log) {
    EXPECT_THAT(line, ::testing::Not(HasSubstr("enter"))) << c.name;
    EXPECT_THAT(line, ::testing::Not(HasSubstr("stay"))) << c.name;
  }

  if (!c.back) return;
  log.clear();
  c.back(*gate);
  // The walker has not moved, so coming back counts as a fresh enter. A single tick leaves no time
  // for a stay.
  Tick(1);
  EXPECT_THAT(Side("Walker"), ElementsAre("enter Gate"));
}

// The flag before the last argument says whether the gate's listener survives to hear the exit. It
// does when the collider alone is destroyed, but not when the object is.
INSTANTIATE_TEST_SUITE_P(
    Physics, LeavingTheWorldWhileInside,
    ::testing::Values(
        LeaveCase{"DisableCollider",
                  [](GameObject& g) { g.GetComponent<BoxCollider>()->SetEnabled(false); }, true,
                  [](GameObject& g) { g.GetComponent<BoxCollider>()->SetEnabled(true); }},
        LeaveCase{"DeactivateObject", [](GameObject& g) { g.SetActive(false); }, true,
                  [](GameObject& g) { g.SetActive(true); }},
        LeaveCase{"TurnSolid",
                  [](GameObject& g) { g.GetComponent<BoxCollider>()->SetTrigger(false); }, true,
                  nullptr},
        LeaveCase{"DestroyCollider",
                  [](GameObject& g) { Scene::Destroy(g.GetComponent<BoxCollider>()); }, true,
                  nullptr},
        LeaveCase{"DestroyObject", [](GameObject& g) { Scene::Destroy(&g); }, false, nullptr}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// Switching the gate off inside its own enter hook causes an exit while the walker's enter is
// still due. That exit has to wait, or the walker would hear of leaving before it heard of
// entering.
TEST_F(ScenePhysicsTest, ExitCausedInsideAHookFollowsTheEnterOnBothSides) {
  MakeWalker(Vector3(-3.0f, 0.0f, 0.0f), Vector3(4.0f, 0.0f, 0.0f));
  GameObject* gate = MakeBox("Gate", Vector3(0.0f, 1.0f, 0.0f), Vector3(2.0f, 2.0f, 2.0f), true);
  // The gate switches itself off as soon as it is touched, before the walker has heard of it.
  gate->GetComponent<HookLog>()->onEnter = [gate](Collider*) { gate->SetActive(false); };
  ASSERT_TRUE(TickUntil("Walker: enter Gate"));
  // The whole log is compared here, not one side, because the order between the two objects is the
  // point.
  EXPECT_THAT(log, ElementsAre("Gate: enter Walker", "Walker: enter Gate", "Gate: exit Walker",
                               "Walker: exit Gate"));
}

// Two listeners sit on the walker, and the first destroys the second during the same enter event.
// The second must be skipped at once, although it is removed from the object only at the end of
// the tick.
TEST_F(ScenePhysicsTest, ComponentDestroyedByAHookGetsNoFurtherHooks) {
  GameObject* walker = MakeWalker(Vector3(-3.0f, 0.0f, 0.0f), Vector3(4.0f, 0.0f, 0.0f));
  MakeBox("Gate", Vector3(0.0f, 1.0f, 0.0f), Vector3(2.0f, 2.0f, 2.0f), true);
  Log second;
  HookLog* late = walker->AddComponent<HookLog>();
  late->log = &second;
  // This has to be the listener MakeWalker added, which stands before the late one. The walker
  // enters the gate just once, so the destroyed component is not touched again.
  walker->GetComponent<HookLog>()->onEnter = [late](Collider*) { Scene::Destroy(late); };
  Tick(100);
  EXPECT_THAT(second, IsEmpty());  // comes after the destroying one on the same object
  EXPECT_THAT(Side("Walker"), ElementsAre("enter Gate", "stay Gate", "exit Gate"));
}

// The walker heads diagonally at 4 m/s, about 2.83 along each axis. It meets the wall at x = 1.5,
// half a metre short of the face, and from there can only go on along z.
TEST_F(ScenePhysicsTest, VelocityDrivenBodyStopsAtAWallAndKeepsItsPlane) {
  const float wallFace = 2.0f;
  GameObject* walker =
      MakeWalker(Vector3(0.0f, 0.0f, -6.0f), glm::normalize(Vector3(1.0f, 0.0f, 1.0f)) * 4.0f);
  // Centred a quarter metre behind the face because the wall is 0.5 thick, which puts its near
  // side at x = 2.
  MakeBox("Wall", Vector3(wallFace + 0.25f, 1.0f, 0.0f), Vector3(0.5f, 4.0f, 30.0f), false);
  for (int i = 0; i < 150; ++i) {
    Tick();
    const Vector3 p = walker->transform()->position();
    ASSERT_EQ(p.y, 0.0f) << "step " << i;
    // Checked in every step, so a brief push through the wall is caught even if the walker is
    // moved back later.
    ASSERT_LT(p.x, wallFace) << "step " << i;
  }
  // Pressed against the wall, and still sliding along it.
  EXPECT_GT(walker->transform()->position().x, wallFace - 0.5f - 0.1f);
  // Starting from -6, three seconds of free sliding would cover about 8.5 m, so passing 0 leaves
  // room for some loss by friction.
  EXPECT_GT(walker->transform()->position().z, 0.0f);
  EXPECT_THAT(Side("Walker"), ElementsAre("collide Wall (static)"));
  EXPECT_THAT(Side("Wall"), ElementsAre("collide Walker (body)"));
}

// Moves made through transforms have to reach the world before the next step is computed, so a
// single tick is enough both to enter and to leave.
TEST_F(ScenePhysicsTest, MovedTransformsMoveTheWorld) {
  GameObject* walker = MakeWalker(Vector3(0.0f), Vector3(0.0f));
  GameObject* gate = MakeBox("Gate", Vector3(10.0f, 1.0f, 0.0f), Vector3(2.0f), true);
  Tick(3);
  // Shows that the gate is out of reach at first, so the enter below can only come from moving it.
  EXPECT_THAT(log, IsEmpty());

  // A static trigger moved onto the body.
  gate->transform()->SetPosition(Vector3(0.0f, 1.0f, 0.0f));
  Tick(1);
  EXPECT_THAT(Side("Walker"), ElementsAre("enter Gate"));

  // The body teleported by its transform.
  log.clear();
  walker->transform()->SetPosition(Vector3(-20.0f, 0.0f, 5.0f));
  Tick(1);
  EXPECT_THAT(Side("Walker"), ElementsAre("exit Gate"));
  // Read from the world itself, and then from the transform below: the teleport must arrive in the
  // one and not be overwritten by the old pose in the other.
  const engine::Pose pose = physics.World().GetPose(walker->GetComponent<Rigidbody>()->handle());
  EXPECT_LT(glm::distance(pose.position, Vector3(-20.0f, 0.0f, 5.0f)), 1e-5f);
  EXPECT_LT(glm::distance(walker->transform()->position(), Vector3(-20.0f, 0.0f, 5.0f)), 1e-5f);
}

// The sensor has no body of its own and belongs to the one on its parent, so its events go to both
// objects.
TEST_F(ScenePhysicsTest, ChildColliderRidesOnTheBodyAndBothObjectsHearIt) {
  GameObject* walker = MakeWalker(Vector3(-6.0f, 0.0f, 0.0f), Vector3(3.0f, 0.0f, 0.0f));
  // A sensor reaching 2 m ahead of the walker.
  GameObject* sensor = scene.CreateGameObject("Sensor", walker->transform());
  // Relative to the walker, so the sensor starts at x = -4 while the walker is at -6.
  sensor->transform()->SetLocalPosition(Vector3(2.0f, 1.0f, 0.0f));
  sensor->AddComponent<SphereCollider>()->SetTrigger(true);
  Listen(sensor);
  MakeBox("Crate", Vector3(0.0f, 1.0f, 0.0f), Vector3(1.0f), false);

  const Collider* sphere = sensor->GetComponent<SphereCollider>();
  EXPECT_EQ(sphere->attachedRigidbody(), walker->GetComponent<Rigidbody>());
  ASSERT_TRUE(TickUntil("Sensor: enter Crate"));
  // The sensor's own object and its body's object both hear about it, before the capsule
  // touches the crate.
  EXPECT_THAT(Side("Walker"), ElementsAre("enter Crate"));
  // The crate is told of the collider that touched it, so it hears Sensor and not Walker.
  EXPECT_THAT(Side("Crate"), ElementsAre("enter Sensor"));
  // The sensor, radius 0.5, meets the crate's side at -0.5 when the walker is at x = -3. The
  // capsule itself would get there at -1, so -2 separates the two.
  EXPECT_LT(walker->transform()->position().x, -2.0f);
}

// Components may be added in either order: a collider that is already in the world as static has
// to join the body when that appears, and be released when it goes.
TEST_F(ScenePhysicsTest, BodyAddedAfterItsCollidersTakesThemAlong) {
  GameObject* o = scene.CreateGameObject("Late");
  SphereCollider* sphere = o->AddComponent<SphereCollider>();
  EXPECT_EQ(sphere->attachedRigidbody(), nullptr);
  Rigidbody* body = o->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  EXPECT_EQ(sphere->attachedRigidbody(), body);
  // The world must agree with what the components say about the attachment.
  EXPECT_EQ(physics.World().GetBody(sphere->handle()), body->handle());
  body->SetVelocity(Vector3(1.0f, 0.0f, 0.0f));
  // Set before the first step, the velocity acts in all 50 of them: 1 m/s for one second moves it
  // by 1 m.
  Tick(50);
  EXPECT_NEAR(o->transform()->position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(physics.World().GetPose(sphere->handle()).position.x, 1.0f, 1e-3f);

  // Without the body the collider stays behind, static.
  body->SetEnabled(false);
  EXPECT_EQ(sphere->attachedRigidbody(), nullptr);
  // A null body handle means the collider is static. It stays in the world, only the body is gone.
  EXPECT_TRUE(physics.World().GetBody(sphere->handle()).IsNull());
  EXPECT_EQ(physics.BodyCount(), 0u);
}

TEST_F(ScenePhysicsTest, ScaleAppliesToSizesAndRaycastsNameTheCollider) {
  GameObject* ball = scene.CreateGameObject("Ball");
  ball->transform()->SetLocalScale(Vector3(2.0f));
  SphereCollider* sphere = ball->AddComponent<SphereCollider>();  // radius 0.5, 1 m scaled
  engine::RaycastHit hit;
  EXPECT_EQ(physics.Raycast(Vector3(-5.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 20.0f, &hit),
            sphere);
  // Radius 0.5 at scale 2 puts the surface at x = -1, which is 4 m from the ray's start at -5.
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);

  // A new scale rebuilds it before the next step.
  ball->transform()->SetLocalScale(Vector3(4.0f));
  // The tick lets the system take over the changed scale. At scale 4 the radius is 2, so the ray
  // now meets the ball after 3 m.
  Tick(1);
  EXPECT_EQ(physics.Raycast(Vector3(-5.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 20.0f, &hit),
            sphere);
  EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
}

// The reverse of the fixture's order: here the system goes first and the components must cope.
// They have to drop out of the world when it is destroyed, and must not reach for it when enabled
// again.
TEST(ScenePhysics, ComponentsOutlivingTheSystemLeavePhysicsQuietly) {
  // Held by pointer so it can be destroyed before the scene. It must exist before the components
  // are added, as they join it when enabled.
  auto physics = std::make_unique<PhysicsSystem>();
  Scene scene("orphans");
  GameObject* o = scene.CreateGameObject("o");
  BoxCollider* box = o->AddComponent<BoxCollider>();
  o->AddComponent<Rigidbody>();
  EXPECT_TRUE(box->IsInWorld());
  physics.reset();
  EXPECT_FALSE(box->IsInWorld());
  EXPECT_EQ(PhysicsSystem::Instance(), nullptr);
  o->SetActive(false);
  o->SetActive(true);  // no system now: stays out of physics
  EXPECT_FALSE(box->IsInWorld());
}

// ---- scene files ----------------------------------------------------------------------------

class PhysicsSceneFileTest : public ::testing::Test {
 protected:
  // The types must be known before anything is parsed, since the registry is what Parse looks them
  // up in.
  PhysicsSceneFileTest() { engine::RegisterPhysicsComponents(registry); }

  engine::PrefabLoadResult Parse(const std::string& components) {
    // Wraps the given components in a file with one object. Its name and the file name come back
    // in the errors the fault tests expect.
    return engine::Prefab::Parse(
        R"({"objects": [{"name": "Thing", "components": [)" + components + "]}]}", "thing.json",
        registry);
  }

  engine::ComponentRegistry registry;
  PhysicsSystem physics;
  Scene scene{"file"};
};

TEST_F(PhysicsSceneFileTest, FieldsReachTheComponentsAndTheWorld) {
  const engine::PrefabLoadResult loaded = Parse(R"(
      {"type": "Rigidbody", "mass": 2, "useGravity": false, "drag": 0.5,
       "constraints": ["FreezePositionY", "FreezeRotation"]},
      {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
      {"type": "BoxCollider", "size": [2, 1, 4], "isTrigger": true},
      {"type": "SphereCollider", "radius": 0.25, "enabled": false})");
  ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
  ASSERT_TRUE(scene.Populate(*loaded.prefab));
  GameObject* o = scene.Find("Thing");
  const Rigidbody* body = o->GetComponent<Rigidbody>();
  EXPECT_EQ(body->mass(), 2.0f);
  EXPECT_FALSE(body->useGravity());
  EXPECT_EQ(body->drag(), 0.5f);
  EXPECT_EQ(body->constraints(), engine::kFreezePositionY | engine::kFreezeRotation);
  // The names in the file become bit flags on the component, and the same flags must have been
  // passed on to the body in the world.
  EXPECT_EQ(physics.World().GetConstraints(body->handle()), body->constraints());
  const CapsuleCollider* capsule = o->GetComponent<CapsuleCollider>();
  // Exact comparison holds because the number in the file and the literal round to the same float.
  EXPECT_EQ(capsule->radius(), 0.3f);
  EXPECT_EQ(capsule->height(), 1.8f);
  EXPECT_EQ(capsule->center(), Vector3(0.0f, 0.9f, 0.0f));
  const BoxCollider* box = o->GetComponent<BoxCollider>();
  EXPECT_EQ(box->size(), Vector3(2.0f, 1.0f, 4.0f));
  EXPECT_TRUE(physics.World().IsTrigger(box->handle()));
  EXPECT_EQ(box->attachedRigidbody(), body);
  EXPECT_FALSE(o->GetComponent<SphereCollider>()->IsInWorld());
  // The sphere is created but disabled, so only the capsule and the box count.
  EXPECT_EQ(physics.ColliderCount(), 2u);
}

// A component's JSON text with one mistake in it, the path the error must name, written as
// component and field, and a part of the message.
struct BadField {
  const char* component;
  const char* fieldPath;
  const char* reason;
};

class PhysicsSceneFileFaults : public PhysicsSceneFileTest,
                               public ::testing::WithParamInterface<BadField> {};

TEST_P(PhysicsSceneFileFaults, NameTheFieldAndTheReason) {
  const engine::PrefabLoadResult loaded = Parse(GetParam().component);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error.file, "thing.json");
  EXPECT_EQ(loaded.error.objectPath, "Thing");
  EXPECT_EQ(loaded.error.field, GetParam().fieldPath);
  EXPECT_THAT(loaded.error.reason, HasSubstr(GetParam().reason));
  // The fault is reported while parsing, before any object is made, so nothing has reached the
  // world.
  EXPECT_EQ(physics.ColliderCount(), 0u);
}

// The cases cover an unknown name within a list, a wrong JSON type, numbers out of range and an
// unknown field. The misspelt isTriger is deliberate: a typing error must be reported, not
// silently leave the collider solid.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsSceneFileFaults,
    ::testing::Values(BadField{R"({"type": "Rigidbody", "constraints": ["FreezeUp"]})",
                               "Rigidbody.constraints", "unknown constraint 'FreezeUp'"},
                      BadField{R"({"type": "Rigidbody", "constraints": "FreezeAll"})",
                               "Rigidbody.constraints", "expected an array"},
                      BadField{R"({"type": "Rigidbody", "mass": 0})", "Rigidbody.mass", "positive"},
                      BadField{R"({"type": "BoxCollider", "size": [1, 0, 1]})", "BoxCollider.size",
                               "positive"},
                      BadField{R"({"type": "SphereCollider", "radius": -1})",
                               "SphereCollider.radius", "positive"},
                      BadField{R"({"type": "CapsuleCollider", "height": -2})",
                               "CapsuleCollider.height", "not negative"},
                      BadField{R"({"type": "BoxCollider", "isTriger": true})",
                               "BoxCollider.isTriger", "unknown field"}));

}  // namespace
