/*
 * Checks which trigger events a physics world reports as colliders start, keep and stop
 * overlapping. The tests build small worlds, move a body by setting its velocity or pose, step by
 * kDt, and compare the phases listed for one trigger and collider pair with an overlap worked out
 * by hand from positions and sizes. Longer passes share a helper that remembers the previous
 * step's overlap, since the expected phase depends on both steps. Parameter tables vary the
 * shapes, the distance of a pass and the way an overlap ends. Other tests cover handle reuse,
 * event order, local poses and changes made while events are being read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "PhysicsTestScene.h"

namespace {

using namespace physics_test;
using engine::Quaternion;
using engine::TriggerEvent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr ContactPhase kEnter = ContactPhase::Enter;
constexpr ContactPhase kStay = ContactPhase::Stay;
constexpr ContactPhase kExit = ContactPhase::Exit;

// Steps the world and checks, every step, that the pair's events follow the real overlap
// reported by `inside` for the poses the step ended with: Enter on the first step inside, Stay
// on the next ones, Exit on the first step outside. Returns the steps spent inside.
int ExpectPhasesFollowOverlap(PhysicsWorld& world, ColliderHandle trigger, ColliderHandle other,
                              int steps, const std::function<void()>& beforeStep,
                              const std::function<bool()>& inside) {
  // Starting from false means the pair must have no overlap reported before the call; a pair
  // already in its Stay phase would fail on the first step, where Enter is expected.
  bool wasInside = false;
  int insideSteps = 0;
  for (int i = 0; i < steps; ++i) {
    // Runs before the step so that a velocity or pose set here already counts in the result that
    // is checked below.
    beforeStep();
    world.Step(kDt);
    // Called exactly once per step, after Step and before the next one, so a caller may also count
    // events inside the callback without counting a step twice.
    const bool now = inside();
    const auto phases = PhasesOf(world, trigger, other);
    // The two flags give four cases. For overlaps of no, yes, yes, no, the expected lists are
    // empty, Enter, Stay, Exit. ElementsAre also rejects a second event for the same pair in one
    // step.
    if (now && !wasInside) {
      EXPECT_THAT(phases, ElementsAre(kEnter)) << "step " << i;
    } else if (now) {
      EXPECT_THAT(phases, ElementsAre(kStay)) << "step " << i;
    } else if (wasInside) {
      EXPECT_THAT(phases, ElementsAre(kExit)) << "step " << i;
    } else {
      EXPECT_THAT(phases, IsEmpty()) << "step " << i;
    }
    insideSteps += now ? 1 : 0;
    wasInside = now;
  }
  return insideSteps;
}

TEST(PhysicsTriggers, SphereDrivenThroughStaticTriggerEntersStaysAndExitsOnce) {
  PhysicsWorld world(Vector3(0.0f));
  // The tags are used for their addresses alone: the events have to hand back these pointers, each
  // on the right side of the pair.
  int triggerTag = 0;
  int sphereTag = 0;
  ColliderDesc boxDesc = BoxDesc(Vector3(0.0f), Vector3(1.0f), true);
  boxDesc.userData = &triggerTag;
  const ColliderHandle box = world.CreateCollider(boxDesc);
  const BodyHandle body = FloatingBody(world, Vector3(-3.0f, 0.0f, 0.0f));
  ColliderDesc sphereDesc = SphereDesc(0.5f, body);
  sphereDesc.userData = &sphereTag;
  const ColliderHandle sphere = world.CreateCollider(sphereDesc);
  ASSERT_FALSE(box.IsNull());
  ASSERT_FALSE(sphere.IsNull());

  int enters = 0;
  int stays = 0;
  int exits = 0;
  // The velocity is set again before each step, so the sphere keeps crossing at 2 units per
  // second. The overlap callback also tallies every event in the world, not just this pair's, so a
  // stray event from elsewhere would upset the counts below.
  const int inside = ExpectPhasesFollowOverlap(
      world, box, sphere, 200, [&] { world.SetLinearVelocity(body, Vector3(2.0f, 0.0f, 0.0f)); },
      [&] {
        for (const TriggerEvent& e : world.TriggerEvents()) {
          EXPECT_EQ(e.triggerUserData, &triggerTag);
          EXPECT_EQ(e.otherUserData, &sphereTag);
          enters += e.phase == kEnter;
          stays += e.phase == kStay;
          exits += e.phase == kExit;
        }
        // Half width 1.0 of the box plus radius 0.5 of the sphere gives 1.5. The centres differ in
        // x alone, so this single comparison is the whole overlap test.
        return std::abs(world.GetPose(body).position.x) < 1.5f;
      });
  // Going from -3 to beyond 4 takes more than 7 units, which 200 steps at speed 2 cover only if
  // kDt is above 0.0175. Changing kDt, the speed or the step count means checking this again.
  EXPECT_GT(world.GetPose(body).position.x, 4.0f);  // it went all the way through
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
  // The first step inside gives Enter instead of Stay, hence one less than the steps spent inside.
  EXPECT_EQ(stays, inside - 1);
  EXPECT_GT(inside, 50);
}

// A sphere passing a box's vertical edge: the bounds overlap in both cases, the shapes only
// when the pass is closer than the radius.
struct CornerPass {
  // Distance from the box's edge to the line the sphere's centre follows, measured at the closest
  // point and to be compared with the radius of 0.5.
  float distance;
  bool overlaps;
};

class PhysicsTriggerCorner : public ::testing::TestWithParam<CornerPass> {};

// Moves the sphere diagonally past the edge at x = 1, z = 1. At distance 0.56 its centre comes to
// x = 1 + 0.56 / sqrt(2), about 1.396, so its bounds reach back to 0.896 and overlap the box's,
// while the edge itself stays 0.06 outside the sphere. A test on bounds alone would report events
// here.
TEST_P(PhysicsTriggerCorner, OverlapIsExactNotBoundingBoxes) {
  PhysicsWorld world(Vector3(0.0f));
  const ColliderHandle box = world.CreateCollider(BoxDesc(Vector3(0.0f), Vector3(1.0f), true));
  const Vector3 corner(1.0f, 0.0f, 1.0f);
  const Vector3 outward = glm::normalize(Vector3(1.0f, 0.0f, 1.0f));
  // Perpendicular to outward, so moving this way leaves the closest distance to the edge equal to
  // the parameter. The body starts 2 units before that closest point.
  const Vector3 along = glm::normalize(Vector3(1.0f, 0.0f, -1.0f));
  const BodyHandle body =
      FloatingBody(world, corner + outward * GetParam().distance - along * 2.0f);
  const ColliderHandle sphere = world.CreateCollider(SphereDesc(0.5f, body));
  int eventSteps = 0;
  for (int i = 0; i < 100; ++i) {
    world.SetLinearVelocity(body, along * 2.0f);
    world.Step(kDt);
    // Counts steps with an event of whatever phase, so the step that gives Exit is included.
    eventSteps += PhasesOf(world, box, sphere).empty() ? 0 : 1;
  }
  if (GetParam().overlaps) {
    // At distance 0.44 the centre is within 0.5 of the edge for 2 * sqrt(0.25 - 0.1936), about
    // 0.475 units of travel. That is a short graze, so the bound on the count is kept low.
    EXPECT_GT(eventSteps, 2);
  } else {
    EXPECT_EQ(eventSteps, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Passes, PhysicsTriggerCorner,
                         ::testing::Values(CornerPass{0.56f, false}, CornerPass{0.44f, true}));

// Every shape a body can carry driven straight through every shape a trigger can have, along
// the x axis through both centres: they overlap exactly while the centres are closer than the
// two half widths along x. Pairs with a sphere or a capsule take the exact core distance, two
// boxes the general convex test; both must give the same phases.
struct CrossingCase {
  std::string name;
  // The table leaves the body handle empty, because the body exists only once a test has built its
  // own world.
  ColliderDesc mover;  // on the body
  ColliderDesc trigger;
  // Has to be kept in step with the two descriptions by hand. A capsule adds just its radius,
  // since its length lies across the direction of travel: 0.35 + 0.6 = 0.95 for the capsule and
  // the box.
  float reach;  // half width of the mover plus that of the trigger, along x
};

ColliderDesc CapsuleDesc(float radius, float height) {
  ColliderDesc d;
  d.shape = ColliderShape::Capsule;
  d.radius = radius;
  d.height = height;
  return d;
}

// Works on its own copy, so a solid description can be turned into a trigger inside the table
// expression.
ColliderDesc Trigger(ColliderDesc d) {
  d.isTrigger = true;
  return d;
}

class PhysicsTriggerCrossing : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(PhysicsTriggerCrossing, PhasesFollowTheExactOverlap) {
  const CrossingCase& c = GetParam();
  PhysicsWorld world(Vector3(0.0f));
  // Created before the mover, which matters when both are triggers: the pair is then named with
  // the lower slot first, and the helper looks it up in that order.
  const ColliderHandle trigger = world.CreateCollider(c.trigger);
  // Offset from the step grid so that no step ends exactly on touching.
  const BodyHandle body = FloatingBody(world, Vector3(-3.01f, 0.0f, 0.0f));
  // The parameter is const and shared by the suite, so the body of this world goes into a copy.
  ColliderDesc mover = c.mover;
  mover.body = body;
  const ColliderHandle other = world.CreateCollider(mover);
  ASSERT_FALSE(trigger.IsNull());
  ASSERT_FALSE(other.IsNull());
  const int inside = ExpectPhasesFollowOverlap(
      world, trigger, other, 160, [&] { world.SetLinearVelocity(body, Vector3(2.0f, 0.0f, 0.0f)); },
      [&] { return std::abs(world.GetPose(body).position.x) < c.reach; });
  // The overlap lasts for 2 * reach units of travel and each step covers 2 * kDt. A reach of 1.5
  // gives 3 units, or 1.5 seconds of steps. Where the path falls on the step grid can add or drop
  // one step, hence the tolerance.
  EXPECT_NEAR(inside, 2.0f * c.reach / (2.0f * kDt), 1.0f);
}

// Both centres lie on the x axis, so the boxes' y and z sizes do not affect the reach. The names
// at the end become part of the test names, which must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PhysicsTriggerCrossing,
    ::testing::Values(CrossingCase{"SphereThroughBox", SphereDesc(0.5f, {}),
                                   BoxDesc(Vector3(0.0f), Vector3(1.0f, 0.5f, 0.7f), true), 1.5f},
                      CrossingCase{"CapsuleThroughBox", CapsuleDesc(0.35f, 1.6f),
                                   BoxDesc(Vector3(0.0f), Vector3(0.6f, 0.5f, 0.6f), true), 0.95f},
                      CrossingCase{"CapsuleThroughSphere", CapsuleDesc(0.35f, 1.6f),
                                   Trigger(SphereDesc(1.2f, {})), 1.55f},
                      CrossingCase{"SphereThroughCapsule", SphereDesc(0.3f, {}),
                                   Trigger(CapsuleDesc(0.5f, 3.0f)), 0.8f},
                      CrossingCase{"BoxThroughSphere", BoxDesc(Vector3(0.0f), Vector3(0.4f), false),
                                   Trigger(SphereDesc(1.0f, {})), 1.4f},
                      CrossingCase{"BoxThroughBox", BoxDesc(Vector3(0.0f), Vector3(0.4f), false),
                                   BoxDesc(Vector3(0.0f), Vector3(1.0f), true), 1.4f},
                      CrossingCase{"TriggerSphereThroughTriggerBox", Trigger(SphereDesc(0.5f, {})),
                                   BoxDesc(Vector3(0.0f), Vector3(1.0f), true), 1.5f}),
    [](const auto& info) { return info.param.name; });

// A body of a sphere and a box side by side: each of its colliders has its own pair with the
// trigger, the sphere's measured exactly and the box's by the general test in the same query.
TEST(PhysicsTriggers, EachColliderOfAMixedBodyEntersAndExitsOnItsOwn) {
  // With the body at x, the sphere sits at x + 1 and the box at x - 1. The sphere overlaps for x
  // between -2.5 and 0.5, the box for x between -0.4 and 2.4. They are therefore inside together
  // for a while, and the sphere's Exit must not end the box's pair.
  PhysicsWorld world(Vector3(0.0f));
  const ColliderHandle trigger = world.CreateCollider(BoxDesc(Vector3(0.0f), Vector3(1.0f), true));
  const BodyHandle body = FloatingBody(world, Vector3(-4.01f, 0.0f, 0.0f));
  ColliderDesc sphereDesc = SphereDesc(0.5f, body);
  sphereDesc.pose.position = Vector3(1.0f, 0.0f, 0.0f);  // leading
  const ColliderHandle sphere = world.CreateCollider(sphereDesc);
  ColliderDesc boxDesc = BoxDesc(Vector3(-1.0f, 0.0f, 0.0f), Vector3(0.4f), false);  // trailing
  boxDesc.body = body;
  const ColliderHandle box = world.CreateCollider(boxDesc);

  // Reads the pose on each call, so it has to be used after Step to give the position the events
  // belong to.
  auto x = [&] { return world.GetPose(body).position.x; };
  bool sphereWas = false;
  bool boxWas = false;
  int sphereSteps = 0;
  int boxSteps = 0;
  for (int i = 0; i < 200; ++i) {
    world.SetLinearVelocity(body, Vector3(2.0f, 0.0f, 0.0f));
    world.Step(kDt);
    const bool sphereNow = std::abs(x() + 1.0f) < 1.5f;
    const bool boxNow = std::abs(x() - 1.0f) < 1.4f;
    // Same rule as in the shared helper, written as a list so that two pairs can be checked within
    // one step.
    const auto expected = [](bool was, bool now) {
      if (now) return std::vector<ContactPhase>{was ? kStay : kEnter};
      return was ? std::vector<ContactPhase>{kExit} : std::vector<ContactPhase>{};
    };
    EXPECT_EQ(PhasesOf(world, trigger, sphere), expected(sphereWas, sphereNow)) << "step " << i;
    EXPECT_EQ(PhasesOf(world, trigger, box), expected(boxWas, boxNow)) << "step " << i;
    sphereSteps += sphereNow ? 1 : 0;
    boxSteps += boxNow ? 1 : 0;
    sphereWas = sphereNow;
    boxWas = boxNow;
  }
  EXPECT_GT(sphereSteps, 60);
  EXPECT_GT(boxSteps, 60);
  EXPECT_GT(x(), 3.0f);  // both went all the way through
}

// Ways of ending an overlap without moving anything.
struct EndingCase {
  std::string name;
  // Applied between two steps, while the pair is in its Stay phase. The remaining fields describe
  // what the Exit and the second trigger must look like afterwards.
  std::function<void(PhysicsWorld&, ColliderHandle trigger, ColliderHandle other, BodyHandle)> end;
  // When this or the next flag is set, the Exit must carry a null user pointer on that side,
  // though it still names the removed collider by its old handle.
  bool triggerRemoved;
  bool otherRemoved;
  bool bystanderStays;  // the sphere still overlaps the second trigger afterwards
};

class PhysicsTriggerEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(PhysicsTriggerEnding, GivesOneExitAtTheHeadOfTheNextStep) {
  PhysicsWorld world(Vector3(0.0f));
  int triggerTag = 0;
  int otherTag = 0;
  ColliderDesc boxDesc = BoxDesc(Vector3(0.0f), Vector3(1.0f), true);
  boxDesc.userData = &triggerTag;
  const ColliderHandle trigger = world.CreateCollider(boxDesc);
  // A second, untouched pair, so that the Exit has to come first in a longer list.
  const ColliderHandle bystander =
      world.CreateCollider(BoxDesc(Vector3(0.0f), Vector3(2.0f), true));
  const BodyHandle body = FloatingBody(world, Vector3(0.0f));
  ColliderDesc sphereDesc = SphereDesc(0.5f, body);
  sphereDesc.userData = &otherTag;
  const ColliderHandle other = world.CreateCollider(sphereDesc);

  // Two steps bring the pair to Stay first, so the Exit checked later ends an established overlap
  // and is not mixed up with the Enter.
  world.Step(kDt);
  ASSERT_THAT(PhasesOf(world, trigger, other), ElementsAre(kEnter));
  world.Step(kDt);
  ASSERT_THAT(PhasesOf(world, trigger, other), ElementsAre(kStay));

  GetParam().end(world, trigger, other, body);
  world.Step(kDt);
  ASSERT_FALSE(world.TriggerEvents().empty());
  // The sphere's pair with the larger trigger also has an event in this step, either Stay or its
  // own Exit, so being at the front is a real condition on the order.
  const TriggerEvent& first = world.TriggerEvents().front();
  EXPECT_EQ(first.phase, kExit);
  EXPECT_EQ(first.trigger, trigger);
  EXPECT_EQ(first.other, other);
  EXPECT_EQ(first.triggerUserData, GetParam().triggerRemoved ? nullptr : &triggerTag);
  EXPECT_EQ(first.otherUserData, GetParam().otherRemoved ? nullptr : &otherTag);
  EXPECT_THAT(PhasesOf(world, trigger, other), ElementsAre(kExit));

  // The Exit must be given once. Further steps would show a pair that was kept by mistake or that
  // entered again.
  for (int i = 0; i < 3; ++i) {
    world.Step(kDt);
    EXPECT_THAT(PhasesOf(world, trigger, other), IsEmpty());
  }
  if (GetParam().bystanderStays) {
    EXPECT_THAT(PhasesOf(world, bystander, other), ElementsAre(kStay));
  } else {
    EXPECT_THAT(PhasesOf(world, bystander, other), IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, PhysicsTriggerEnding,
    ::testing::Values(EndingCase{"DisableTrigger",
                                 [](PhysicsWorld& w, ColliderHandle t, ColliderHandle, BodyHandle) {
                                   // ASSERT_TRUE returns from the enclosing function when it
                                   // fails, so these lambdas must return void, and it leaves the
                                   // lambda, not the test that called it.
                                   ASSERT_TRUE(w.SetEnabled(t, false));
                                 },
                                 false, false, true},
                      EndingCase{"DisableOther",
                                 [](PhysicsWorld& w, ColliderHandle, ColliderHandle o, BodyHandle) {
                                   ASSERT_TRUE(w.SetEnabled(o, false));
                                 },
                                 false, false, false},
                      EndingCase{"RemoveTrigger",
                                 [](PhysicsWorld& w, ColliderHandle t, ColliderHandle, BodyHandle) {
                                   ASSERT_TRUE(w.RemoveCollider(t));
                                 },
                                 true, false, true},
                      EndingCase{"RemoveOther",
                                 [](PhysicsWorld& w, ColliderHandle, ColliderHandle o, BodyHandle) {
                                   ASSERT_TRUE(w.RemoveCollider(o));
                                 },
                                 false, true, false},
                      EndingCase{"RemoveBody",
                                 [](PhysicsWorld& w, ColliderHandle, ColliderHandle, BodyHandle b) {
                                   // The sphere itself is not passed to RemoveCollider here, so
                                   // both user pointers are still expected in the Exit, yet it no
                                   // longer overlaps the second trigger either.
                                   ASSERT_TRUE(w.RemoveBody(b));
                                 },
                                 false, false, false},
                      EndingCase{"TriggerTurnedSolid",
                                 [](PhysicsWorld& w, ColliderHandle t, ColliderHandle, BodyHandle) {
                                   // The box stays in place and enabled but is no longer a
                                   // trigger, so its pair has to end even though the shapes still
                                   // overlap.
                                   ASSERT_TRUE(w.SetTrigger(t, false));
                                 },
                                 false, false, true}),
    [](const auto& info) { return info.param.name; });

TEST(PhysicsTriggers, RemovedColliderHandleStaysInvalidWhenItsSlotIsReused) {
  PhysicsWorld world(Vector3(0.0f));
  const ColliderHandle first = world.CreateCollider(BoxDesc(Vector3(0.0f), Vector3(1.0f), true));
  ASSERT_TRUE(world.RemoveCollider(first));
  const ColliderHandle second = world.CreateCollider(BoxDesc(Vector3(0.0f), Vector3(1.0f), true));
  // The new collider must take over the freed slot, or the checks below would not show that an old
  // handle is told apart from a new one with the same index.
  EXPECT_EQ(second.index, first.index);
  EXPECT_FALSE(world.IsValid(first));
  EXPECT_TRUE(world.IsValid(second));
  // A stale handle has to be refused without touching the collider now in the slot, which is why
  // the second one is then checked to be still enabled.
  EXPECT_FALSE(world.SetEnabled(first, false));
  EXPECT_TRUE(world.IsEnabled(second));
}

TEST(PhysicsTriggers, DisableAndEnableBetweenStepsExitsThenEntersAgain) {
  PhysicsWorld world(Vector3(0.0f));
  const ColliderHandle trigger = world.CreateCollider(BoxDesc(Vector3(0.0f), Vector3(1.0f), true));
  const BodyHandle body = FloatingBody(world, Vector3(0.0f));
  const ColliderHandle sphere = world.CreateCollider(SphereDesc(0.5f, body));
  world.Step(kDt);
  ASSERT_THAT(PhasesOf(world, trigger, sphere), ElementsAre(kEnter));

  // Nothing has moved and the sphere is enabled again by the next step, so comparing overlaps
  // between steps alone would give Stay. The break must still be reported, with Exit before Enter
  // in the same list.
  world.SetEnabled(sphere, false);
  world.SetEnabled(sphere, true);
  world.Step(kDt);
  EXPECT_THAT(PhasesOf(world, trigger, sphere), ElementsAre(kExit, kEnter));
  world.Step(kDt);
  EXPECT_THAT(PhasesOf(world, trigger, sphere), ElementsAre(kStay));
}

TEST(PhysicsTriggers, TwoTriggersOnOneBodyAreTrackedApartInTriggerOrder) {
  PhysicsWorld world(Vector3(0.0f));
  const BodyHandle body = FloatingBody(world, Vector3(-3.0f, 0.0f, 0.0f));
  const ColliderHandle sphere = world.CreateCollider(SphereDesc(0.5f, body));
  const ColliderHandle first = world.CreateCollider(BoxDesc(Vector3(0.0f), Vector3(1.0f), true));
  const ColliderHandle second = world.CreateCollider(BoxDesc(Vector3(0.0f), Vector3(1.0f), true));

  // The boxes are identical, so both pairs must change phase in the same step. The count takes in
  // the Exit step too, as that one also has two events.
  int bothInside = 0;
  for (int i = 0; i < 200; ++i) {
    world.SetLinearVelocity(body, Vector3(2.0f, 0.0f, 0.0f));
    world.Step(kDt);
    const auto events = world.TriggerEvents();
    if (events.empty()) continue;
    // Every step with events has exactly one per trigger, the first trigger's first.
    ASSERT_EQ(events.size(), 2u) << "step " << i;
    EXPECT_EQ(events[0].trigger, first);
    EXPECT_EQ(events[1].trigger, second);
    EXPECT_EQ(events[0].other, sphere);
    EXPECT_EQ(events[1].other, sphere);
    EXPECT_EQ(events[0].phase, events[1].phase);
    ++bothInside;
  }
  EXPECT_GT(bothInside, 50);

  // Back inside, then one trigger goes away: the other pair carries on.
  world.SetPose(body, Vector3(0.0f), Quaternion(1, 0, 0, 0));
  // The loop left the body moving at 2 units per second; it has to rest inside both boxes for the
  // next checks.
  world.SetLinearVelocity(body, Vector3(0.0f));
  // Both pairs enter again in this step, so that the next one can show Exit for the disabled
  // trigger beside Stay for the other.
  world.Step(kDt);
  world.SetEnabled(first, false);
  world.Step(kDt);
  EXPECT_THAT(PhasesOf(world, first, sphere), ElementsAre(kExit));
  EXPECT_THAT(PhasesOf(world, second, sphere), ElementsAre(kStay));
}

// A trigger on a kinematic body moved into static colliders of both kinds.
class PhysicsKinematicTrigger : public ::testing::TestWithParam<bool> {};

TEST_P(PhysicsKinematicTrigger, MovedWithSetPoseIntoStaticCollider) {
  PhysicsWorld world;
  const bool staticIsTrigger = GetParam();
  const ColliderHandle target =
      world.CreateCollider(BoxDesc(Vector3(0.0f), Vector3(1.0f), staticIsTrigger));
  const BodyHandle mover = FloatingBody(world, Vector3(-3.0f, 0.0f, 0.0f), true);
  const ColliderHandle sensor = world.CreateCollider(SphereDesc(0.5f, mover, true));
  // Of two triggers, the pair is named by the lower slot first.
  const ColliderHandle pairTrigger = staticIsTrigger ? target : sensor;
  // The target is created first and so has the lower slot. When it is solid, the sphere is the
  // only trigger and takes the first place.
  const ColliderHandle pairOther = staticIsTrigger ? sensor : target;

  float x = -3.0f;
  const int inside = ExpectPhasesFollowOverlap(
      world, pairTrigger, pairOther, 70,
      [&] {
        // Moves 0.1 per step, so 70 steps go from -3 to 4. The overlap is 3 units wide, which
        // makes about 30 steps inside.
        x += 0.1f;
        world.SetPose(mover, Vector3(x, 0.0f, 0.0f), Quaternion(1, 0, 0, 0));
      },
      [&] { return std::abs(world.GetPose(mover).position.x) < 1.5f; });
  EXPECT_GT(inside, 20);
  // One side of the pair is a trigger in both variants, so even the solid box must not give a
  // collision event.
  EXPECT_TRUE(world.CollisionEvents().empty());
}

INSTANTIATE_TEST_SUITE_P(StaticKinds, PhysicsKinematicTrigger, ::testing::Bool(),
                         [](const auto& info) {
                           return std::string(info.param ? "StaticTrigger" : "StaticSolid");
                         });

TEST(PhysicsTriggers, TriggerOnBodyIsPlacedByItsLocalPoseAndCentre) {
  PhysicsWorld world(Vector3(0.0f));
  const BodyHandle body = FloatingBody(world, Vector3(10.0f, 0.0f, 0.0f));
  ColliderDesc sensorDesc = SphereDesc(0.5f, body, true);
  sensorDesc.pose.position = Vector3(0.0f, 0.0f, 3.0f);
  sensorDesc.center = Vector3(0.0f, 0.0f, 1.0f);  // the sphere sits at (10, 0, 4)
  const ColliderHandle sensor = world.CreateCollider(sensorDesc);
  // The box begins at z = 4.4 and the sphere reaches 4.5, so they overlap by 0.1 only if both the
  // local pose and the centre are applied.
  const ColliderHandle near =
      world.CreateCollider(BoxDesc(Vector3(10.0f, 0.0f, 4.9f), Vector3(0.5f), false));
  // Would be hit if the sphere were placed at the body's origin, with the local offsets ignored.
  const ColliderHandle atOrigin =
      world.CreateCollider(BoxDesc(Vector3(10.0f, 0.0f, 0.0f), Vector3(0.3f), false));
  // Covers z from 2.1 to 2.7. With the centre left out, the sphere would sit at z = 3, reach down
  // to 2.5 and overlap it.
  const ColliderHandle atPose =
      world.CreateCollider(BoxDesc(Vector3(10.0f, 0.0f, 2.4f), Vector3(0.3f), false));

  world.Step(kDt);
  EXPECT_THAT(PhasesOf(world, sensor, near), ElementsAre(kEnter));
  EXPECT_THAT(PhasesOf(world, sensor, atOrigin), IsEmpty());
  EXPECT_THAT(PhasesOf(world, sensor, atPose), IsEmpty());
  // A collider's pose combines the body's pose with its local one but leaves the centre out, so z
  // is 3 and not 4.
  const Vector3 owner = world.GetPose(sensor).position;
  EXPECT_FLOAT_EQ(owner.x, 10.0f);
  EXPECT_FLOAT_EQ(owner.z, 3.0f);

  // The trigger follows its body at once.
  world.SetPose(body, Vector3(10.0f, 0.0f, -1.6f), Quaternion(1, 0, 0, 0));
  // The sphere is now at z = -1.6 + 3 + 1 = 2.4, in the middle of the third box and clear of the
  // first.
  world.Step(kDt);
  EXPECT_THAT(PhasesOf(world, sensor, near), ElementsAre(kExit));
  EXPECT_THAT(PhasesOf(world, sensor, atPose), ElementsAre(kEnter));
}

// The first box overlaps both the second trigger and the solid slab, so pairs of two triggers and
// of a trigger with a solid are both covered.
TEST(PhysicsTriggers, StaticCollidersNeverPairWithEachOther) {
  PhysicsWorld world;
  world.CreateCollider(BoxDesc(Vector3(0.0f), Vector3(1.0f), true));
  world.CreateCollider(BoxDesc(Vector3(0.5f), Vector3(1.0f), true));
  world.CreateCollider(BoxDesc(Vector3(0.0f, -1.0f, 0.0f), Vector3(5.0f, 0.5f, 5.0f), false));
  for (int i = 0; i < 5; ++i) {
    world.Step(kDt);
    EXPECT_TRUE(world.TriggerEvents().empty());
    EXPECT_TRUE(world.CollisionEvents().empty());
  }
}

TEST(PhysicsTriggers, CollidersOfOneBodyNeverPairWithEachOther) {
  PhysicsWorld world(Vector3(0.0f));
  const BodyHandle body = FloatingBody(world, Vector3(0.0f));
  // Three concentric spheres, one solid and two triggers, all overlap, so every kind of pair that
  // involves a trigger would show up here.
  world.CreateCollider(SphereDesc(0.5f, body));
  world.CreateCollider(SphereDesc(1.0f, body, true));
  world.CreateCollider(SphereDesc(0.7f, body, true));
  world.Step(kDt);
  EXPECT_TRUE(world.TriggerEvents().empty());
}

TEST(PhysicsTriggers, RotatedTriggerAndBodyKeepTheirRotation) {
  PhysicsWorld world(Vector3(0.0f));
  // A long thin box turned a quarter around Y lies along Z.
  const Quaternion quarterY = glm::angleAxis(glm::radians(90.0f), Vector3(0.0f, 1.0f, 0.0f));
  // Unturned, the bar would reach x = 2 and be only 0.2 thick along z. Ignoring the rotation would
  // therefore swap the results of the two spheres.
  ColliderDesc barDesc = BoxDesc(Vector3(0.0f), Vector3(2.0f, 0.2f, 0.2f), true);
  barDesc.pose.rotation = quarterY;
  const ColliderHandle bar = world.CreateCollider(barDesc);
  const BodyHandle alongZ = FloatingBody(world, Vector3(0.0f, 0.0f, 1.5f));
  const ColliderHandle onZ = world.CreateCollider(SphereDesc(0.3f, alongZ));
  const BodyHandle alongX = FloatingBody(world, Vector3(1.5f, 0.0f, 0.0f));
  const ColliderHandle onX = world.CreateCollider(SphereDesc(0.3f, alongX));
  world.Step(kDt);
  EXPECT_EQ(PhasesOf(world, bar, onZ).size(), 1u);
  EXPECT_TRUE(PhasesOf(world, bar, onX).empty());

  // A body's rotation comes back as set and turns its off-centre collider with it.
  const Quaternion turn = glm::angleAxis(glm::radians(-90.0f), Vector3(0.0f, 1.0f, 0.0f));
  ColliderDesc armDesc = SphereDesc(0.3f, alongX, true);
  armDesc.center = Vector3(0.0f, 0.0f, 1.5f);
  const ColliderHandle arm = world.CreateCollider(armDesc);
  world.Step(kDt);  // unturned, the arm's sphere sits at (1.5, 0, 1.5), off the bar
  EXPECT_TRUE(PhasesOf(world, bar, arm).empty());
  world.SetPose(alongX, Vector3(1.5f, 0.0f, 0.0f), turn);
  const Quaternion back = world.GetPose(alongX).rotation;
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(back, turn)), 1.0f, 1e-6f);
  // Turned -90 degrees about Y, local +Z points along world -X: the sphere moves onto the bar.
  world.Step(kDt);
  // The offset of 1.5 along local Z becomes -1.5 along world X, which puts the sphere at 1.5 - 1.5
  // = 0, the bar's centre.
  EXPECT_EQ(PhasesOf(world, bar, arm).size(), 1u);
}

TEST(PhysicsTriggers, HandlersMayRemoveObjectsWhileReadingTheEvents) {
  PhysicsWorld world(Vector3(0.0f));
  std::vector<ColliderHandle> triggers;
  for (int i = 0; i < 4; ++i) {
    triggers.push_back(world.CreateCollider(BoxDesc(Vector3(0.0f), Vector3(1.0f), true)));
  }
  const BodyHandle body = FloatingBody(world, Vector3(0.0f));
  world.CreateCollider(SphereDesc(0.5f, body));
  world.Step(kDt);
  // The loop below removes and creates colliders while going through these events, so the list
  // must stay readable and unchanged until the next step.
  const auto events = world.TriggerEvents();
  ASSERT_EQ(events.size(), 4u);
  int seen = 0;
  for (const engine::TriggerEvent& e : events) {
    // The macro evaluates its arguments once, so the increment inside it is applied once per
    // event. Events must come in the order the triggers were created.
    EXPECT_EQ(e.trigger, triggers[static_cast<size_t>(seen++)]);
    world.RemoveCollider(e.trigger);
    // The new box can take the slot just freed. It covers 4 to 6 on each axis, far from the sphere
    // at the origin, so it adds no event of its own.
    world.CreateCollider(BoxDesc(Vector3(5.0f), Vector3(1.0f), true));
  }
  EXPECT_EQ(seen, 4);
  world.Step(kDt);
  // The four Exits must name the removed handles and not the boxes created since, even where the
  // slots have been reused.
  ASSERT_EQ(world.TriggerEvents().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(world.TriggerEvents()[i].phase, ContactPhase::Exit);
    EXPECT_EQ(world.TriggerEvents()[i].trigger, triggers[i]);
  }
}

}  // namespace
