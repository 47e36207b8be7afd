/*
 * Checks the signed distance ConvexCore gives for pairs of spheres, capsules and boxes. A Placed
 * value describes one shape in the world; DistanceOf turns two of them into Bullet shapes, takes
 * the core of each and returns the gap between the rounded surfaces, negative when they overlap.
 * The parameterised cases compare that gap with values worked out by hand. The last test compares
 * it with Bullet's own contact test over random poses, using DistanceOf a second time to push
 * pairs close to touching.
 */
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <string>

#include "engine/physics/ConvexCore.h"

namespace {

using engine::ConvexCore;

// MakeShape gives this margin to its boxes, and the expected box distances are built on it, some
// by name and some already folded into a number, so changing it means working those out again.
constexpr btScalar kBoxMargin = 0.04f;

// A shape of the kinds colliders make, placed in the world.
struct Placed {
  // The order matters: the random test casts 0 to 2 to this type for the first shape and 0 or 1
  // for the second, so Box has to stay last to keep two boxes from meeting.
  enum Kind { Sphere, Capsule, Box } kind;
  btVector3
      size;  // sphere: (radius); capsule: (radius, half height of the axis); box: half extents
  btVector3 position;
  btQuaternion rotation = btQuaternion::getIdentity();
};

std::unique_ptr<btConvexShape> MakeShape(const Placed& p) {
  switch (p.kind) {
    case Placed::Sphere:
      return std::make_unique<btSphereShape>(p.size.x());
    case Placed::Capsule:
      // Bullet wants the whole distance between the cap centres, hence the doubling. Radius 0.3
      // and half height 0.5 give an axis 1 long and a capsule 1.6 tall.
      return std::make_unique<btCapsuleShape>(p.size.x(), 2 * p.size.y());
    case Placed::Box: {
      auto box = std::make_unique<btBoxShape>(p.size);
      // The half extents stay the outer size and the margin is taken from inside them: with 1 and
      // 0.04 the sharp inner box reaches 0.96. Setting it here gives small boxes the same margin
      // as large ones.
      box->setMargin(kBoxMargin);
      return box;
    }
  }
  return nullptr;
}

// The local shapes live until the distance is known, so the cores may refer to them. A pair
// without a distance fails the test and yields 0, which the random test would count as an overlap.
btScalar DistanceOf(const Placed& a, const Placed& b) {
  const auto shapeA = MakeShape(a);
  const auto shapeB = MakeShape(b);
  const auto coreA = ConvexCore::Of(*shapeA, btTransform(a.rotation, a.position));
  const auto coreB = ConvexCore::Of(*shapeB, btTransform(b.rotation, b.position));
  EXPECT_TRUE(coreA && coreB);
  const auto d = ConvexCore::Distance(*coreA, *coreB);
  EXPECT_TRUE(d.has_value());
  return d.value_or(0);
}

// A Bullet capsule runs along Y. A quarter turn about Z lays it along X, and as both ends are
// alike the direction of the turn does not matter.
const btQuaternion kAxisAlongX(btVector3(0, 0, 1), SIMD_HALF_PI);

struct DistanceCase {
  std::string name;
  Placed a;
  Placed b;
  // Gap between the outer surfaces. For SphereSphere it is 2 - 0.5 - 0.25 = 1.25.
  btScalar expected;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const DistanceCase& c, std::ostream* os) {
  *os << c.name;
}

class ConvexCoreDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(ConvexCoreDistance, IsTheDistanceOfTheRoundedShapes) {
  const DistanceCase& c = GetParam();
  EXPECT_NEAR(DistanceOf(c.a, c.b), c.expected, 1.0e-5f);
  EXPECT_NEAR(DistanceOf(c.b, c.a), c.expected, 1.0e-5f) << "the order of the pair does not count";
}

// Each value is the distance between the inner shapes less both roundings. CrossedCapsules: the
// axes are 1 apart, less 0.3 twice, gives 0.4. SphereFacingATurnedBoxEdge: the inner edge stands
// at 0.96 * sqrt(2) = 1.3576, so 3 - 1.3576 - 0.04 - 0.5 = 1.1024. In CapsuleThroughABox the axis
// crosses the inner box, so that distance is 0 and only the roundings remain, -0.39; the result
// does not grow with the depth.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ConvexCoreDistance,
    ::testing::Values(
        DistanceCase{"SphereSphere",
                     {Placed::Sphere, {0.5f, 0, 0}, {0, 0, 0}},
                     {Placed::Sphere, {0.25f, 0, 0}, {2, 0, 0}},
                     1.25f},
        DistanceCase{"CapsuleCapAndSphereAbove",
                     {Placed::Capsule, {0.3f, 0.5f, 0}, {0, 0, 0}},
                     {Placed::Sphere, {0.2f, 0, 0}, {0, 1.5f, 0}},
                     0.5f},
        DistanceCase{"CapsuleSideAndSphere",
                     {Placed::Capsule, {0.3f, 0.5f, 0}, {0, 0, 0}},
                     {Placed::Sphere, {0.2f, 0, 0}, {1, 0.2f, 0}},
                     0.5f},
        DistanceCase{"CrossedCapsules",
                     {Placed::Capsule, {0.3f, 0.5f, 0}, {0, 0, 0}},
                     {Placed::Capsule, {0.3f, 0.5f, 0}, {0, 0, 1}, kAxisAlongX},
                     0.4f},
        DistanceCase{"ParallelCapsules",
                     {Placed::Capsule, {0.3f, 0.5f, 0}, {0, 0, 0}},
                     {Placed::Capsule, {0.3f, 0.5f, 0}, {1, 0.25f, 0}},
                     0.4f},
        DistanceCase{"SphereFacingABoxFace",
                     {Placed::Box, {1, 1, 1}, {0, 0, 0}},
                     {Placed::Sphere, {0.5f, 0, 0}, {2, 0, 0}},
                     0.5f},
        // The corner is rounded by the margin: sqrt(3) * (2 - 0.96) - 0.04 - 0.5, not the
        // sharp corner's sqrt(3) - 0.5.
        DistanceCase{"SphereFacingABoxCorner",
                     {Placed::Box, {1, 1, 1}, {0, 0, 0}},
                     {Placed::Sphere, {0.5f, 0, 0}, {2, 2, 2}},
                     1.2613328f},
        DistanceCase{
            "SphereFacingATurnedBoxEdge",
            {Placed::Box, {1, 1, 1}, {0, 0, 0}, btQuaternion(btVector3(0, 1, 0), SIMD_PI / 4)},
            {Placed::Sphere, {0.5f, 0, 0}, {3, 0, 0}},
            1.1023550f},
        DistanceCase{"CapsuleLyingOverABox",
                     {Placed::Box, {1, 1, 1}, {0, 0, 0}},
                     {Placed::Capsule, {0.3f, 2, 0}, {0, 2, 0}, kAxisAlongX},
                     0.7f},
        // Segment (-2, 2, 0) to (2, 4, 0): the nearest point lies inside the segment, before
        // it crosses the box's side plane.
        DistanceCase{"SlantedCapsuleNearestInsideItsAxis",
                     {Placed::Box, {1, 1, 1}, {0, 0, 0}},
                     {Placed::Capsule,
                      {0.3f, std::sqrt(5.0f), 0},
                      {0, 3, 0},
                      btQuaternion(btVector3(0, 0, 1), -std::atan2(2.0f, 1.0f))},
                     1.3953064f - 0.3f - kBoxMargin},
        DistanceCase{"CapsuleThroughABox",
                     {Placed::Box, {1, 0.5f, 1}, {0, 0.5f, 0}},
                     {Placed::Capsule, {0.35f, 0.45f, 0}, {0.2f, 0.8f, 0}},
                     -0.35f - kBoxMargin}),
    [](const auto& info) { return info.param.name; });

// The refusal comes at two different points: a cylinder has no core at all, while a box has one
// and only the pairing of two boxes yields no distance.
TEST(ConvexCore, TwoBoxesAndOtherShapesAreLeftToTheGeneralTest) {
  btBoxShape box(btVector3(1, 1, 1));
  btCylinderShape cylinder(btVector3(1, 1, 1));
  const btTransform at = btTransform::getIdentity();
  EXPECT_FALSE(ConvexCore::Of(cylinder, at).has_value());
  const auto core = ConvexCore::Of(box, at);
  ASSERT_TRUE(core.has_value());
  EXPECT_FALSE(ConvexCore::Distance(*core, *core).has_value());
}

// Bullet's general convex test on the same shapes is the reference: over many random poses
// (and a share of them placed within a millimetre of touching) both must agree on every
// overlap, and on the distance of every pair near enough for a contact.
struct Reference : btCollisionWorld::ContactResultCallback {
  bool found = false;
  btScalar distance = BT_LARGE_FLOAT;
  // With a positive threshold Bullet also reports pairs up to 0.5 apart, so distances can be
  // compared before the shapes touch. Pairs further apart leave found false.
  Reference() { m_closestDistanceThreshold = 0.5f; }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    found = true;
    // Bullet may report several points for one pair; the smallest distance is the one comparable
    // to ConvexCore's.
    distance = std::min(distance, point.getDistance());
    return 0;
  }
};

TEST(ConvexCore, AgreesWithTheGeneralConvexTest) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &configuration);
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> size(0.1f, 1.0f);
  auto rotation = [&] {
    // The shift keeps the last component between 0.5 and 2.5, so the length is never near zero
    // when it is normalised.
    btQuaternion q(unit(random), unit(random), unit(random), unit(random) + 1.5f);
    return q.normalized();
  };
  int overlaps = 0;
  int near = 0;
  for (int i = 0; i < 6000; ++i) {
    // The two kinds together run through six combinations, so each comes up 1000 times in 6000
    // rounds.
    const auto kindA = static_cast<Placed::Kind>(i % 3);
    const auto kindB = static_cast<Placed::Kind>((i / 3) % 2);  // never two boxes
    Placed a{kindA, {size(random), size(random), size(random)}, {0, 0, 0}, rotation()};
    Placed b{kindB,
             {size(random), size(random), 0},
             {unit(random), unit(random), unit(random)},
             rotation()};
    if (kindA == Placed::Capsule) a.size.setX(a.size.x() * 0.5f);
    b.position *= 2.0f;
    // Every other pair that is apart is moved along the line of centres to where it touches
    // (found by halving), then off by 0.01 to 1 mm to one side or the other.
    if (i % 2 == 1 && DistanceOf(a, b) > 0) {
      const btVector3 start = b.position;
      // Both are shares of the way from the start to A's centre. The shapes are apart at the first
      // and overlap at the second, and each halving keeps that true; at 1 the centres coincide,
      // which is a sure overlap.
      btScalar apart = 0;
      btScalar overlapping = 1;  // share of the way to A's centre
      for (int k = 0; k < 40; ++k) {
        const btScalar mid = (apart + overlapping) / 2;
        b.position = start.lerp(a.position, mid);
        (DistanceOf(a, b) > 0 ? apart : overlapping) = mid;
      }
      // The extra 0.01 mm, with the sign of the offset, keeps the pair off the exact point of
      // touching, where rounding alone could make the two tests disagree. A positive offset moves
      // B away from A, a negative one into it.
      const btScalar offset = unit(random) * 0.001f;
      const btVector3 toB = (start - a.position).normalized();
      b.position = start.lerp(a.position, apart) + toB * (offset + std::copysign(1.0e-5f, offset));
    }
    const auto shapeA = MakeShape(a);
    const auto shapeB = MakeShape(b);
    btCollisionObject objectA;
    btCollisionObject objectB;
    objectA.setCollisionShape(shapeA.get());
    objectB.setCollisionShape(shapeB.get());
    objectA.setWorldTransform(btTransform(a.rotation, a.position));
    objectB.setWorldTransform(btTransform(b.rotation, b.position));
    Reference reference;
    // The objects are handed over directly, so they need not be added to the world.
    world.contactPairTest(&objectA, &objectB, reference);

    const btScalar d = DistanceOf(a, b);
    const bool overlap = d <= 0;
    ASSERT_EQ(overlap, reference.found && reference.distance <= 0)
        << "pair " << i << ": distance " << d << ", general test " << reference.distance;
    // Depths are left out, since ConvexCore's value stops following the depth once the inner
    // shapes meet. Only gaps below 0.1 are compared.
    if (reference.found && reference.distance > 0 && reference.distance < 0.1f) {
      ASSERT_NEAR(d, reference.distance, 1.0e-4f)
          << "pair " << i << " kinds " << kindA << ", " << kindB;
    }
    overlaps += overlap ? 1 : 0;
    near += std::abs(d) < 0.001f ? 1 : 0;
  }
  // The sample covers both sides of touching.
  EXPECT_GT(overlaps, 1000);
  // Without these counts a change to the sampling could leave the comparison with hardly any hard
  // cases and still pass.
  EXPECT_GT(near, 1000);
}

}  // namespace
