/*
 * Drives a PhysicsWorld directly through its handle API, checking how bodies move, which contact
 * events they raise, what raycasts find and which input is refused. Tests follow one path: a
 * description struct becomes a handle, velocities or poses are set through that handle, Step
 * advances the simulation, then poses, events or ray hits are read back. Events describe the
 * latest step, so tests that count them read them after each Step. Distances in the expectations
 * rest on a 0.02 s step: 50 steps at 1 m/s cover 1 m. No world is shared between tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "PhysicsTestScene.h"

namespace {

using namespace physics_test;
using engine::CollisionEvent;
using engine::Pose;
using engine::Quaternion;
using engine::RaycastHit;
using ::testing::ElementsAre;

constexpr ContactPhase kEnter = ContactPhase::Enter;

// The walking character: a capsule driven by its velocity, frozen in height and rotation.
struct WallFixture {
  static constexpr float kWallFace = 2.5f;  // the wall's face towards the capsule, at x = 2.5
  static constexpr float kRadius = 0.5f;

  PhysicsWorld world;
  BodyHandle body;
  ColliderHandle capsule;
  ColliderHandle wall;

  WallFixture() {
    BodyDesc desc;
    // Frozen height keeps y at 1 throughout. Starting at z = -15 leaves room for the 28 m slide
    // before the wall ends at z = 20.
    desc.pose.position = Vector3(0.0f, 1.0f, -15.0f);
    desc.constraints = engine::kFreezePositionY | engine::kFreezeRotation;
    body = world.CreateBody(desc);
    ColliderDesc capsuleDesc;
    capsuleDesc.shape = ColliderShape::Capsule;
    capsuleDesc.radius = kRadius;
    capsuleDesc.height = 2.0f;
    capsuleDesc.center = Vector3(0.0f, 1.0f, 0.0f);
    // The body has to exist first, because the collider's description carries its handle.
    capsuleDesc.body = body;
    capsule = world.CreateCollider(capsuleDesc);
    // The box is centred at x = 2.75 with a half thickness of 0.25, which puts its near face
    // exactly at kWallFace.
    wall = world.CreateCollider(
        BoxDesc(Vector3(kWallFace + 0.25f, 1.0f, 0.0f), Vector3(0.25f, 3.0f, 20.0f), false));
  }
};

TEST(PhysicsBodies, VelocityDrivenCapsuleSlidesAlongWallWithoutPassingOrLeavingItsPlane) {
  WallFixture f;
  // Normalising gives 0.707 per axis, so about 2.83 m/s into the wall and 2.83 m/s along it.
  const Vector3 push = glm::normalize(Vector3(1.0f, 0.0f, 1.0f)) * 4.0f;
  float deepest = 0.0f;
  for (int i = 0; i < 500; ++i) {
    // Set again before each step, as a character controller would, because contact with the wall
    // takes away the x part.
    f.world.SetLinearVelocity(f.body, push);
    f.world.Step(kDt);
    const Pose pose = f.world.GetPose(f.body);
    // Exact equality on purpose: a frozen axis may not drift even by rounding while the wall
    // pushes back.
    ASSERT_EQ(pose.position.y, 1.0f) << "step " << i;
    // Positive once the capsule's surface is beyond the wall's face: a centre at x = 2.02 gives
    // 2.02 + 0.5 - 2.5 = 0.02 m.
    deepest = std::max(deepest, pose.position.x + WallFixture::kRadius - WallFixture::kWallFace);
    ASSERT_LT(pose.position.x, WallFixture::kWallFace) << "step " << i;
    EXPECT_NEAR(pose.rotation.w, 1.0f, 1e-6f);
  }
  const Pose end = f.world.GetPose(f.body);
  // Against the wall, penetrating no more than one step's travel.
  EXPECT_GT(end.position.x, WallFixture::kWallFace - WallFixture::kRadius - 0.05f);
  // One step's travel is 2.83 * 0.02 = 0.057 m, so with the margin the limit is about 0.067 m.
  EXPECT_LT(deepest, push.x * kDt + 0.01f);
  // Sliding keeps the whole tangential speed: 500 steps at 2.83 m/s along z.
  EXPECT_GT(end.position.z, -15.0f + 0.9f * push.z * kDt * 500);
  // Contact began hundreds of steps ago, so the last step reports a single Stay; an Enter or Exit
  // here would mean the contact flickers while sliding.
  EXPECT_THAT(CollisionPhasesOf(f.world, f.capsule, f.wall), ElementsAre(ContactPhase::Stay));
}

TEST(PhysicsBodies, FrozenAxesIgnoreVelocityAndGravity) {
  PhysicsWorld world;
  BodyDesc desc;
  desc.constraints = engine::kFreezePositionY | engine::kFreezeRotation;
  const BodyHandle body = world.CreateBody(desc);
  world.CreateCollider(SphereDesc(0.5f, body));
  ASSERT_TRUE(world.SetLinearVelocity(body, Vector3(1.0f, 5.0f, -2.0f)));
  ASSERT_TRUE(world.SetAngularVelocity(body, Vector3(3.0f, 3.0f, 3.0f)));
  // Read back before any step: the setter itself drops the frozen y part, rather than leaving it
  // for the solver to cancel.
  EXPECT_EQ(world.GetLinearVelocity(body), Vector3(1.0f, 0.0f, -2.0f));
  EXPECT_EQ(world.GetAngularVelocity(body), Vector3(0.0f));
  for (int i = 0; i < 50; ++i) world.Step(kDt);
  const Pose pose = world.GetPose(body);
  EXPECT_EQ(pose.position.y, 0.0f);
  // 50 steps of 0.02 s make one second, so x and z equal the free velocity components.
  EXPECT_NEAR(pose.position.x, 1.0f, 1e-4f);
  EXPECT_NEAR(pose.position.z, -2.0f, 1e-4f);

  // Unfreezing lets gravity act again.
  world.SetConstraints(body, engine::kConstraintNone);
  // This also shows that the dropped 5 m/s upwards was not kept: it would lift the body by about 1
  // m in these 0.2 s instead of letting it fall.
  for (int i = 0; i < 10; ++i) world.Step(kDt);
  EXPECT_LT(world.GetPose(body).position.y, -0.1f);
}

TEST(PhysicsBodies, KinematicBodyIgnoresVelocityAndGravity) {
  PhysicsWorld world;
  const BodyHandle body = FloatingBody(world, Vector3(1.0f, 2.0f, 3.0f), true);
  world.CreateCollider(SphereDesc(0.5f, body));
  // The setter reports the refusal by returning false; kinematic bodies move through SetPose, as
  // the collision test below does.
  EXPECT_FALSE(world.SetLinearVelocity(body, Vector3(1.0f, 0.0f, 0.0f)));
  for (int i = 0; i < 10; ++i) world.Step(kDt);
  EXPECT_EQ(world.GetPose(body).position, Vector3(1.0f, 2.0f, 3.0f));
}

// Solid pairs: Enter once on first contact, and only when a dynamic body takes part.
struct CollisionCase {
  std::string name;
  bool firstKinematic;
  // When set, the second collider is a box without a body and secondKinematic is not read.
  bool secondStatic;
  bool secondKinematic;
  int expectedEnters;
};

class PhysicsCollision : public ::testing::TestWithParam<CollisionCase> {};

TEST_P(PhysicsCollision, EnterOnFirstContactOfSolidColliders) {
  const CollisionCase& c = GetParam();
  // No gravity, so the approach stays on the x axis and the contact step can be predicted.
  PhysicsWorld world(Vector3(0.0f));
  const BodyHandle first = FloatingBody(world, Vector3(-2.0f, 0.0f, 0.0f), c.firstKinematic);
  const ColliderHandle a = world.CreateCollider(SphereDesc(0.5f, first));
  ColliderHandle b;
  if (c.secondStatic) {
    // The half extent equals the sphere's radius, so the gap to cross is 1 m whichever kind of
    // second collider is used.
    b = world.CreateCollider(BoxDesc(Vector3(0.0f), Vector3(0.5f), false));
  } else {
    const BodyHandle second = FloatingBody(world, Vector3(0.0f), c.secondKinematic);
    b = world.CreateCollider(SphereDesc(0.5f, second));
  }
  int enters = 0;
  // Stays -1 without an Enter. A later Enter would overwrite it, so it means the first contact
  // only because the count is checked too.
  int firstContactStep = -1;
  float x = -2.0f;
  for (int i = 0; i < 150; ++i) {
    if (c.firstKinematic) {
      // Advances 0.02 m per step to match the dynamic case's 1 m/s, then stops at -0.95, where the
      // surfaces overlap by 0.05 m. The pair therefore stays in contact, and a repeated Enter
      // would be caught.
      x = std::min(x + 0.02f, -0.95f);
      world.SetPose(first, Vector3(x, 0.0f, 0.0f), Quaternion(1, 0, 0, 0));
    } else {
      world.SetLinearVelocity(first, Vector3(1.0f, 0.0f, 0.0f));
    }
    world.Step(kDt);
    for (const CollisionEvent& e : world.CollisionEvents()) {
      // A pair is reported with the smaller handle first, regardless of which collider moved, so
      // callers can't take a to be the moving one.
      EXPECT_EQ(e.a, std::min(a, b));
      EXPECT_EQ(e.b, std::max(a, b));
      if (e.phase == kEnter) {
        ++enters;
        firstContactStep = i;
      }
    }
  }
  EXPECT_EQ(enters, c.expectedEnters);
  // Crossing 1 m takes 50 steps, and the fiftieth has index 49.
  if (c.expectedEnters > 0) {
    // Moving 2 cm per step across a 1 m gap (sphere face at -1.5, the other's at -0.5).
    EXPECT_NEAR(firstContactStep, 49, 2);
  }
  // Solid pairs must show up among the collision events only, even those that raise no Enter.
  EXPECT_TRUE(world.TriggerEvents().empty());
}

// The last argument names each instance after its case, so a failure shows the pairing. The two
// rows expecting 0 are those without a dynamic body.
INSTANTIATE_TEST_SUITE_P(
    Pairs, PhysicsCollision,
    ::testing::Values(CollisionCase{"DynamicIntoDynamic", false, false, false, 1},
                      CollisionCase{"DynamicIntoStatic", false, true, false, 1},
                      CollisionCase{"KinematicIntoDynamic", true, false, false, 1},
                      CollisionCase{"KinematicIntoStatic", true, true, false, 0},
                      CollisionCase{"KinematicIntoKinematic", true, false, true, 0}),
    [](const auto& info) { return info.param.name; });

TEST(PhysicsBodies, FallingBoxEntersFloorOnceThenRestsOnIt) {
  PhysicsWorld world;
  // The floor's top is at y = 0, so the box falls 1.5 m and comes to rest with its centre at 0.5.
  const ColliderHandle floor =
      world.CreateCollider(BoxDesc(Vector3(0.0f, -0.5f, 0.0f), Vector3(10.0f, 0.5f, 10.0f), false));
  BodyDesc desc;
  desc.pose.position = Vector3(0.0f, 2.0f, 0.0f);
  const BodyHandle body = world.CreateBody(desc);
  ColliderDesc boxDesc = BoxDesc(Vector3(0.0f), Vector3(0.5f), false);
  boxDesc.body = body;
  boxDesc.friction = 0.5f;
  const ColliderHandle box = world.CreateCollider(boxDesc);
  int enters = 0;
  int exits = 0;
  for (int i = 0; i < 200; ++i) {
    world.Step(kDt);
    // Summed over all 200 steps, so a bounce or resting jitter that broke the contact would show
    // as an extra Enter or an Exit.
    const auto phases = CollisionPhasesOf(world, box, floor);
    enters += static_cast<int>(std::count(phases.begin(), phases.end(), kEnter));
    exits += static_cast<int>(std::count(phases.begin(), phases.end(), ContactPhase::Exit));
  }
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 0);
  EXPECT_NEAR(world.GetPose(body).position.y, 0.5f, 0.02f);
}

TEST(PhysicsBodies, TwoSolidCollidersOnOneBodyReportTheirOwnContacts) {
  PhysicsWorld world(Vector3(0.0f));
  const BodyHandle body = FloatingBody(world, Vector3(0.0f));
  ColliderDesc left = SphereDesc(0.5f, body);
  // The left sphere is offset through its pose and the right one through its center, covering both
  // ways to place a collider away from its body's origin.
  left.pose.position = Vector3(-2.0f, 0.0f, 0.0f);
  ColliderDesc right = SphereDesc(0.5f, body);
  right.center = Vector3(2.0f, 0.0f, 0.0f);
  const ColliderHandle leftSphere = world.CreateCollider(left);
  const ColliderHandle rightSphere = world.CreateCollider(right);
  // Lies wholly inside the right sphere and far from the left one, so an event for the left would
  // mean contacts are credited to the body as a whole.
  const ColliderHandle rightTrigger =
      world.CreateCollider(BoxDesc(Vector3(2.0f, 0.0f, 0.0f), Vector3(0.2f), true));

  world.Step(kDt);
  EXPECT_THAT(PhasesOf(world, rightTrigger, rightSphere), ElementsAre(kEnter));
  EXPECT_TRUE(PhasesOf(world, rightTrigger, leftSphere).empty());

  RaycastHit hit;
  ASSERT_TRUE(world.Raycast(Vector3(-2.0f, 5.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), 10.0f, hit));
  EXPECT_EQ(hit.collider, leftSphere);
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  ASSERT_TRUE(world.Raycast(Vector3(2.0f, 5.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), 10.0f, hit));
  EXPECT_EQ(hit.collider, rightSphere);

  // Removing one keeps the other in place on the body.
  world.RemoveCollider(leftSphere);
  EXPECT_FALSE(world.Raycast(Vector3(-2.0f, 5.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), 10.0f, hit));
  ASSERT_TRUE(world.Raycast(Vector3(2.0f, 5.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), 10.0f, hit));
  EXPECT_EQ(hit.collider, rightSphere);
  // Taking a shape off must not shift the body itself.
  EXPECT_EQ(world.GetPose(body).position, Vector3(0.0f));
}

TEST(PhysicsBodies, RaycastFindsTheNearestSolidAndTriggersOnlyWhenAsked) {
  PhysicsWorld world;
  int nearTag = 0;
  const ColliderHandle trigger =
      world.CreateCollider(BoxDesc(Vector3(2.0f, 0.0f, 0.0f), Vector3(0.5f), true));
  ColliderDesc nearDesc = BoxDesc(Vector3(5.0f, 0.0f, 0.0f), Vector3(0.5f), false);
  nearDesc.userData = &nearTag;
  const ColliderHandle near = world.CreateCollider(nearDesc);
  world.CreateCollider(BoxDesc(Vector3(8.0f, 0.0f, 0.0f), Vector3(0.5f), false));

  RaycastHit hit;
  // The direction has length 3, yet the expected distance is 4.5 and not 1.5: distances are in
  // world units, whatever the direction's length.
  ASSERT_TRUE(world.Raycast(Vector3(0.0f), Vector3(3.0f, 0.0f, 0.0f), 100.0f, hit));
  EXPECT_EQ(hit.collider, near);
  EXPECT_EQ(hit.userData, &nearTag);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);

  // The final argument admits triggers, so the trigger's face at x = 1.5 now comes before the
  // solid box at 4.5.
  ASSERT_TRUE(world.Raycast(Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f), 100.0f, hit, true));
  EXPECT_EQ(hit.collider, trigger);
  // The nearest solid face is at 4.5, beyond the 4.0 limit, and the trigger in between does not
  // count.
  EXPECT_FALSE(world.Raycast(Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f), 4.0f, hit));
  // A disabled collider no longer stops rays, so the next hit is the far box's face at 8 - 0.5 =
  // 7.5.
  world.SetEnabled(near, false);
  ASSERT_TRUE(world.Raycast(Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f), 100.0f, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
}

TEST(PhysicsBodies, RemovedBodyLeavesItsCollidersStaticWhereTheyWere) {
  PhysicsWorld world(Vector3(0.0f));
  const BodyHandle body = FloatingBody(world, Vector3(0.0f));
  ColliderDesc desc = SphereDesc(0.5f, body);
  desc.pose.position = Vector3(0.0f, 0.0f, 1.0f);
  const ColliderHandle sphere = world.CreateCollider(desc);
  world.SetLinearVelocity(body, Vector3(1.0f, 0.0f, 0.0f));
  for (int i = 0; i < 50; ++i) world.Step(kDt);
  // Taken after a second of travel, so the collider must stay at its moved position, not return to
  // where it was created.
  const Vector3 before = world.GetPose(sphere).position;
  ASSERT_TRUE(world.RemoveBody(body));
  EXPECT_FALSE(world.IsValid(body));
  EXPECT_TRUE(world.GetBody(sphere).IsNull());
  for (int i = 0; i < 10; ++i) world.Step(kDt);
  // The body was moving at 1 m/s when removed; any leftover motion would break this exact
  // comparison.
  EXPECT_EQ(world.GetPose(sphere).position, before);
  RaycastHit hit;
  ASSERT_TRUE(
      world.Raycast(before + Vector3(0.0f, 5.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), 10.0f, hit));
  EXPECT_EQ(hit.collider, sphere);
}

TEST(PhysicsBodies, ColliderMovedOntoABodyKeepsItsWorldPoseAndFollows) {
  PhysicsWorld world(Vector3(0.0f));
  const BodyHandle body = FloatingBody(world, Vector3(1.0f, 0.0f, 0.0f));
  const ColliderHandle box =
      world.CreateCollider(BoxDesc(Vector3(3.0f, 0.0f, 0.0f), Vector3(0.5f), false));
  ASSERT_TRUE(world.SetBody(box, body));
  EXPECT_EQ(world.GetBody(box), body);
  EXPECT_NEAR(world.GetPose(box).position.x, 3.0f, 1e-5f);
  // The world pose is kept by recomputing the local one: 3 - 1 = 2 along x.
  EXPECT_NEAR(world.GetLocalPose(box).position.x, 2.0f, 1e-5f);
  world.SetLinearVelocity(body, Vector3(0.0f, 1.0f, 0.0f));
  for (int i = 0; i < 50; ++i) world.Step(kDt);
  EXPECT_NEAR(world.GetPose(box).position.x, 3.0f, 1e-4f);
  EXPECT_NEAR(world.GetPose(box).position.y, 1.0f, 1e-3f);
}

// Input that must be refused with an error, never crash or corrupt the world.
TEST(PhysicsBodies, InvalidDescriptionsAreRefused) {
  PhysicsWorld world;
  auto box = [](Vector3 half) {
    ColliderDesc d;
    d.halfExtents = half;
    return d;
  };
  auto sphere = [](float r) {
    ColliderDesc d;
    d.shape = ColliderShape::Sphere;
    d.radius = r;
    return d;
  };
  ColliderDesc badCentre = sphere(1.0f);
  badCentre.center = Vector3(NAN, 0.0f, 0.0f);
  ColliderDesc zeroRotation = sphere(1.0f);
  // A zero quaternion has no direction and can't be normalised into a rotation.
  zeroRotation.pose.rotation = Quaternion(0, 0, 0, 0);
  ColliderDesc staleBody = sphere(1.0f);
  // No body has been created in this world yet, so this handle refers to none.
  staleBody.body = BodyHandle{7, 1};
  ColliderDesc capsule;
  capsule.shape = ColliderShape::Capsule;
  capsule.radius = 0.5f;
  capsule.height = -1.0f;
  for (const ColliderDesc& d :
       {box(Vector3(0.0f, 1.0f, 1.0f)), box(Vector3(1.0f, INFINITY, 1.0f)), sphere(-1.0f),
        sphere(NAN), badCentre, zeroRotation, staleBody, capsule}) {
    EXPECT_TRUE(world.CreateCollider(d).IsNull());
  }
  BodyDesc noMass;
  noMass.mass = 0.0f;
  EXPECT_TRUE(world.CreateBody(noMass).IsNull());
  // A refusal must leave nothing half built behind, so both counts are still zero.
  EXPECT_EQ(world.ColliderCount(), 0u);
  EXPECT_EQ(world.BodyCount(), 0u);

  const BodyHandle body = world.CreateBody(BodyDesc{});
  EXPECT_FALSE(world.SetPose(body, Vector3(NAN), Quaternion(1, 0, 0, 0)));
  EXPECT_FALSE(world.SetLinearVelocity(body, Vector3(0.0f, INFINITY, 0.0f)));
  EXPECT_FALSE(world.SetMass(body, -2.0f));
  RaycastHit hit;
  // A zero vector gives the ray no direction, so the cast reports no hit.
  EXPECT_FALSE(world.Raycast(Vector3(0.0f), Vector3(0.0f), 10.0f, hit));
  // Steps of zero or NaN length are ignored and not even counted.
  world.Step(0.0f);
  world.Step(NAN);
  EXPECT_EQ(world.StepCount(), 0u);
  // The refused NaN pose left the old one untouched.
  EXPECT_EQ(world.GetPose(body).position, Vector3(0.0f));
}

}  // namespace
