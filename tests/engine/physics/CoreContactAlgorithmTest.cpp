#include "engine/physics/CoreContactAlgorithm.h"

#include "engine/physics/ConvexCore.h"

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <random>
#include <string>

namespace {

using engine::ConvexCore;
using engine::CoreContactAlgorithm;

constexpr btScalar kBoxMargin = 0.04f;

// A collision world of one capsule and one box, with or without the exact capsule-box contacts:
// the world without them (Bullet's general convex test) is the reference.
class PairWorld {
 public:
  explicit PairWorld(bool exact) {
    if (exact) {
      m_capsuleBoxFuncs.Register(m_configuration, m_dispatcher);
    }
    m_box.setMargin(kBoxMargin);
  }
  ~PairWorld() {
    for (btCollisionObject* object : {&m_first, &m_second}) {
      if (object->getBroadphaseHandle() != nullptr) m_world.removeCollisionObject(object);
    }
  }

  // The one contact point of the pair after a collision pass, or nothing. `capsuleFirst` picks
  // which object the world holds first (the order the algorithm sees them in).
  struct Point {
    btVector3 normalOnB;
    btVector3 onA;
    btVector3 onB;
    btScalar distance;
    bool capsuleIsA;
  };
  std::optional<Point> Contact(const btTransform& capsule, const btTransform& box,
                               bool capsuleFirst, int passes = 1) {
    btCollisionObject& capsuleObject = capsuleFirst ? m_first : m_second;
    btCollisionObject& boxObject = capsuleFirst ? m_second : m_first;
    capsuleObject.setCollisionShape(&m_capsule);
    boxObject.setCollisionShape(&m_box);
    capsuleObject.setWorldTransform(capsule);
    boxObject.setWorldTransform(box);
    capsuleObject.setCollisionFlags(0);
    if (m_first.getBroadphaseHandle() == nullptr) {
      m_world.addCollisionObject(&m_first);
      m_world.addCollisionObject(&m_second);
    }
    for (int i = 0; i < passes; ++i) m_world.performDiscreteCollisionDetection();
    if (m_dispatcher.getNumManifolds() != 1) return std::nullopt;
    const btPersistentManifold* manifold = m_dispatcher.getManifoldByIndexInternal(0);
    if (manifold->getNumContacts() == 0) return std::nullopt;
    const btManifoldPoint& p = manifold->getContactPoint(manifold->getNumContacts() - 1);
    return Point{p.m_normalWorldOnB, p.getPositionWorldOnA(), p.getPositionWorldOnB(),
                 p.getDistance(), manifold->getBody0() == &capsuleObject};
  }

 private:
  // Small pools: a world is made for every placement.
  static btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 8;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 8;
    return info;
  }

  btDefaultCollisionConfiguration m_configuration{SmallPools()};
  CoreContactAlgorithm::CapsuleBoxFuncs m_capsuleBoxFuncs;
  btCollisionDispatcher m_dispatcher{&m_configuration};
  btDbvtBroadphase m_broadphase;
  btCollisionWorld m_world{&m_dispatcher, &m_broadphase, &m_configuration};
  // The player's capsule: radius 0.35, 1.6 tall.
  btCapsuleShape m_capsule{0.35f, 0.9f};
  btBoxShape m_box{btVector3(2, 0.5f, 2)};
  btCollisionObject m_first;
  btCollisionObject m_second;
};

struct ContactCase {
  std::string name;
  btTransform capsule;
  btTransform box;
  // False where the nearest points are not unique (an axis along a face): the general test
  // may then pick another point of the same contact line.
  bool uniquePoint = true;
  bool inContact = true;  // within the contact distance
};

void PrintTo(const ContactCase& c, std::ostream* os) {
  *os << c.name;
}

btTransform At(btScalar x, btScalar y, btScalar z,
               const btQuaternion& rotation = btQuaternion::getIdentity()) {
  return btTransform(rotation, btVector3(x, y, z));
}

const btQuaternion kLying(btVector3(0, 0, 1), SIMD_HALF_PI);
const btQuaternion kTilted(btVector3(1, 0, 0.3f).normalized(), 0.4f);

class CoreContact : public ::testing::TestWithParam<ContactCase> {};

// Distance, normal and points agree with the general test, in either order of the pair.
TEST_P(CoreContact, MatchesTheGeneralConvexTest) {
  const ContactCase& c = GetParam();
  for (bool capsuleFirst : {true, false}) {
    PairWorld reference(false);
    PairWorld exact(true);
    const auto expected = reference.Contact(c.capsule, c.box, capsuleFirst);
    const auto actual = exact.Contact(c.capsule, c.box, capsuleFirst);
    ASSERT_EQ(expected.has_value(), c.inContact) << "the placement is not what it says";
    ASSERT_EQ(actual.has_value(), expected.has_value()) << "capsule first: " << capsuleFirst;
    if (!expected) continue;
    EXPECT_EQ(actual->capsuleIsA, expected->capsuleIsA);
    EXPECT_NEAR(actual->distance, expected->distance, 1.0e-4f) << "capsule first: " << capsuleFirst;
    EXPECT_GT(actual->normalOnB.dot(expected->normalOnB), 1 - 1.0e-6f)
        << "capsule first: " << capsuleFirst;
    if (c.uniquePoint) {
      EXPECT_LT((actual->onB - expected->onB).length(), 1.0e-3f);
      EXPECT_LT((actual->onA - expected->onA).length(), 1.0e-3f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CoreContact,
    ::testing::Values(
        // The player standing on a floor tile, touching, hovering just within the contact
        // offset, sunk in a little, and out of reach.
        ContactCase{"StandingOnAFloor", At(0.3f, 1.8f, -0.7f), At(0, 0.5f, 0)},
        ContactCase{"JustAboveAFloor", At(0.3f, 1.81f, -0.7f), At(0, 0.5f, 0)},
        ContactCase{"SunkIntoAFloor", At(0.3f, 1.77f, -0.7f), At(0, 0.5f, 0)},
        ContactCase{"FarAboveAFloor", At(0.3f, 2.1f, -0.7f), At(0, 0.5f, 0), true, false},
        // Against a wall's side: the axis runs along the face.
        ContactCase{"AlongAWall", At(2.36f, 0.4f, 0.5f), At(0, 0.5f, 0), false},
        ContactCase{"PressedIntoAWall", At(2.3f, 0.4f, 0.5f), At(0, 0.5f, 0), false},
        // Standing beside the top of a wall's side, or of its corner: the lower part of the axis
        // runs along the side.
        ContactCase{"BesideTheTopOfASide", At(2.2f, 1.2f, 0.5f), At(0, 0.5f, 0), false},
        ContactCase{"BesideACorner", At(2.2f, 1.2f, 2.2f), At(0, 0.5f, 0), false},
        // The capsule's lower cap on a rounded edge and on a rounded corner.
        ContactCase{"CapOnAnEdge", At(2.2f, 1.7f, 0.5f), At(0, 0.5f, 0)},
        ContactCase{"CapOnACorner", At(2.15f, 1.65f, 2.15f), At(0, 0.5f, 0)},
        // A lying capsule across the top, a tilted one, and a turned box.
        ContactCase{"LyingAcrossTheTop", At(2.5f, 1.34f, 0.3f, kLying), At(0, 0.5f, 0), false},
        ContactCase{"TiltedOverAnEdge", At(2.0f, 1.5f, 0.4f, kTilted), At(0, 0.5f, 0)},
        ContactCase{"BesideATurnedBox", At(2.6f, 0.4f, 0.5f),
                    At(0, 0.5f, 0, btQuaternion(btVector3(0, 1, 0), 0.3f)), false},
        ContactCase{"TiltedOnATurnedBox", At(1.0f, 1.7f, 0.4f, kTilted),
                    At(0, 0.5f, 0, btQuaternion(btVector3(0, 1, 0), 0.3f))},
        // Axis inside the box: the general test's penetration solver answers (same manifold).
        ContactCase{"AxisInsideTheBox", At(0.5f, 0.6f, 0.5f), At(0, 0.5f, 0)}),
    [](const auto& info) { return info.param.name; });

// Over many random near-touching placements both agree on whether there is a contact and on
// its distance and normal.
TEST(CoreContactAlgorithm, AgreesWithTheGeneralTestOverRandomPlacements) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  // The shapes PairWorld makes.
  btCapsuleShape capsuleShape(0.35f, 0.9f);
  btBoxShape boxShape(btVector3(2, 0.5f, 2));
  boxShape.setMargin(kBoxMargin);
  int contacts = 0;
  for (int i = 0; i < 400; ++i) {
    const btQuaternion turn = btQuaternion(unit(random), unit(random), unit(random),
                                           unit(random) + 1.5f).normalized();
    const btVector3 direction =
        btVector3(unit(random), unit(random), unit(random)).normalized();
    // From the box's centre outwards until the shapes are 2 cm apart, then back by up to 3 cm:
    // placements on both sides of touching.
    btVector3 position = direction * 0.3f;
    while (*ConvexCore::Distance(*ConvexCore::Of(capsuleShape, At(position.x(), position.y(),
                                                                  position.z(), turn)),
                                 *ConvexCore::Of(boxShape, At(0, 0, 0))) < 0.02f) {
      position += direction * 0.01f;
    }
    position -= direction * (0.03f * (unit(random) + 1) / 2);
    const btTransform capsule = At(position.x(), position.y(), position.z(), turn);
    PairWorld reference(false);
    PairWorld exact(true);
    // Two passes: the second refreshes the manifold the first filled.
    const auto expected = reference.Contact(capsule, At(0, 0, 0), i % 2 == 0, 2);
    const auto actual = exact.Contact(capsule, At(0, 0, 0), i % 2 == 0, 2);
    ASSERT_EQ(actual.has_value(), expected.has_value()) << "placement " << i;
    if (!expected) continue;
    ++contacts;
    ASSERT_NEAR(actual->distance, expected->distance, 1.0e-4f) << "placement " << i;
    ASSERT_GT(actual->normalOnB.dot(expected->normalOnB), 1 - 1.0e-4f) << "placement " << i;
  }
  EXPECT_GT(contacts, 100);
}

}  // namespace
