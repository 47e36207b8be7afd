/*
 * Checks Transform's conversions between local and world space, its Euler angle convention, and
 * its hierarchy operations. Expected values come from matrices composed with glm or from small
 * cases worked out by hand. Tests that need a hierarchy create their objects in the fixture's
 * scene, while the pure Euler tests call static functions and need none. Comparisons go through
 * helpers that allow for rounding, for the two signs of a quaternion and for angles that wrap at
 * 360.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Scene;
using engine::Transform;
using engine::Vector3;

constexpr float kTol = 1e-4f;

void ExpectNear(const Vector3& a, const Vector3& b, float tol = kTol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// q and -q are the same rotation.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tol = kTol) {
  // For unit quaternions the dot product is the cosine of half the angle between them, so the
  // tolerance is not in degrees: 1e-4 corresponds to about 1.6 degrees.
  EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, tol) << "rotations differ";
}

// Reference matrix for one level: applied to a point it scales, then rotates, then translates.
// Only the Euler conversion comes from Transform, so the composition itself is checked
// independently.
engine::Matrix4 Trs(const Vector3& p, const Vector3& euler, const Vector3& s) {
  return glm::translate(engine::Matrix4(1.0f), p) * glm::mat4_cast(Transform::Euler(euler)) *
         glm::scale(engine::Matrix4(1.0f), s);
}

// Shortest distance between two angles in degrees. For 359.99 and 0.01 the raw difference is
// 359.98, which becomes 0.02; for -175 and 185 it is 360, which fmod reduces to 0.
float AngleDiff(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

class TransformTest : public ::testing::Test {
 protected:
  // A null parent makes a root object. The scene owns the objects, and tests keep only plain
  // pointers to their transforms.
  Transform* Make(const char* name, Transform* parent = nullptr) {
    return scene.CreateGameObject(name, parent)->transform();
  }
  Scene scene{"transforms"};
};

// Three levels with rotation, non-uniform scale and offsets: world values agree with the matrix
// product, and setting world values round-trips through the locals.
TEST_F(TransformTest, WorldAndLocalRoundTripThroughAHierarchy) {
  Transform* a = Make("a");
  Transform* b = Make("b", a);
  Transform* c = Make("c", b);
  a->SetLocalPosition({1, 2, 3});
  a->SetLocalEulerAngles({10, 20, 30});
  a->SetLocalScale({2, 2, 2});
  b->SetLocalPosition({0, 1, 0});
  b->SetLocalEulerAngles({0, 90, 0});
  // Non-uniform scale above a rotated child shears the child's axes, a case that uniform scale
  // would hide.
  b->SetLocalScale({1, 3, 1});
  c->SetLocalPosition({0.5f, 0, -1});
  c->SetLocalEulerAngles({-40, 5, 60});

  const engine::Matrix4 expected = Trs({1, 2, 3}, {10, 20, 30}, {2, 2, 2}) *
                                   Trs({0, 1, 0}, {0, 90, 0}, {1, 3, 1}) *
                                   Trs({0.5f, 0, -1}, {-40, 5, 60}, {1, 1, 1});
  // glm matrices are column-major, so column 3 holds the translation, which is the world position.
  ExpectNear(c->position(), Vector3(expected[3]));
  ExpectNear(c->TransformPoint({1, 1, 1}), Vector3(expected * glm::vec4(1, 1, 1, 1)));
  // World rotation is the product of the local rotations from the root down; the scales must not
  // leak into it.
  ExpectSameRotation(c->rotation(), Transform::Euler(10, 20, 30) * Transform::Euler(0, 90, 0) *
                                        Transform::Euler(-40, 5, 60));

  const Vector3 target(-7, 4, 2.5f);
  c->SetPosition(target);
  ExpectNear(c->position(), target);
  // The new local position, taken through the parent, must land on the same world point. This
  // checks the stored local value and not just a cached world one.
  ExpectNear(b->TransformPoint(c->localPosition()), target);

  const Quaternion wanted = Transform::Euler(15, -70, 100);
  c->SetRotation(wanted);
  ExpectSameRotation(c->rotation(), wanted);

  for (const Vector3& p : {Vector3(0), Vector3(1, -2, 3), Vector3(100, 5, -0.25f)}) {
    // The tolerance is ten times looser because the points reach 100, where float rounding through
    // three levels is larger.
    ExpectNear(c->InverseTransformPoint(c->TransformPoint(p)), p, 1e-3f);
    ExpectNear(c->InverseTransformDirection(c->TransformDirection(p)), p, 1e-3f);
    ExpectNear(c->InverseTransformVector(c->TransformVector(p)), p, 1e-3f);
  }
}

// The grandchild's own values are not touched after the first read, so each new world position
// must come from a change higher up reaching its cache.
TEST_F(TransformTest, MovingAParentMovesCachedChildWorldPositions) {
  Transform* parent = Make("parent");
  Transform* child = Make("child", parent);
  Transform* grandchild = Make("grandchild", child);
  grandchild->SetLocalPosition({0, 0, 1});
  ExpectNear(grandchild->position(), {0, 0, 1});  // caches the world matrices
  const uint32_t version = grandchild->worldVersion();
  EXPECT_EQ(grandchild->worldVersion(), version) << "reading must not count as a change";

  parent->SetLocalPosition({5, 0, 0});
  parent->SetLocalEulerAngles({0, 90, 0});
  // Yaw 90 turns the local (0, 0, 1) into (1, 0, 0), and the parent's offset of 5 gives x = 6.
  ExpectNear(grandchild->position(), {6, 0, 0});
  EXPECT_NE(grandchild->worldVersion(), version);

  child->SetLocalScale({1, 1, 3});
  // The middle object's z scale stretches the offset to 3 before the parent's yaw turns it to +X,
  // so x = 5 + 3 = 8.
  ExpectNear(grandchild->position(), {8, 0, 0});
}

// The editor's order: Z first, then X, then Y, about fixed axes. Each row is worked out by hand.
TEST(TransformEuler, AppliesZThenXThenY) {
  struct Case {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
  };
  const Case cases[] = {
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},    // yaw turns forward towards +X
      {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // pitch 90 looks down
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},    // roll turns right to up
      {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},   // Z first (to up), then Y leaves up alone
      {{90, 90, 0}, {1, 0, 0}, {0, 0, -1}},  // X leaves right alone, then Y turns it to -Z
      {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},   // Z: right -> up; X: up -> +Z
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    ExpectNear(Transform::Euler(c.euler) * c.input, c.expected);
  }
}

TEST(TransformEuler, RoundTripsAwayFromGimbalLock) {
  int checked = 0;
  // Pitch stops at 85 degrees on either side, because at 90 yaw and roll can no longer be told
  // apart. The steps give 11 * 10 * 9 = 990 combinations.
  for (float x = -85.0f; x <= 85.0f; x += 17.0f) {
    for (float y = -180.0f; y <= 180.0f; y += 37.0f) {
      for (float z = -175.0f; z <= 180.0f; z += 41.0f) {
        const Quaternion q = Transform::Euler(x, y, z);
        const Vector3 back = Transform::ToEulerAngles(q);
        SCOPED_TRACE(testing::Message() << x << "," << y << "," << z);
        // Results lie in [0, 360), so an input of -85 comes back as 275; the wrapped difference
        // treats the two as equal.
        EXPECT_LT(AngleDiff(back.x, x), 0.01f);
        EXPECT_LT(AngleDiff(back.y, y), 0.01f);
        EXPECT_LT(AngleDiff(back.z, z), 0.01f);
        for (float v : {back.x, back.y, back.z}) {
          EXPECT_GE(v, 0.0f);
          EXPECT_LT(v, 360.0f);
        }
        ++checked;
      }
    }
  }
  // Guards against a change to the loop bounds that would leave the checks above running on few or
  // no angles.
  EXPECT_GT(checked, 500);
}

// With pitch at 90 or -90, yaw and roll turn about the same axis and only their combination
// counts, so the input angles cannot be recovered. The conversion sets roll to 0 and puts the rest
// into yaw: (90, 30, 45) is the same rotation as (90, -15, 0). Hence rotations are compared, not
// angles.
TEST(TransformEuler, GimbalLockStillGivesTheSameRotation) {
  for (float x : {90.0f, -90.0f}) {
    for (float y : {0.0f, 30.0f, -120.0f}) {
      for (float z : {0.0f, 45.0f, 170.0f}) {
        const Quaternion q = Transform::Euler(x, y, z);
        const Vector3 back = Transform::ToEulerAngles(q);
        EXPECT_NEAR(back.z, 0.0f, 1e-3f);
        ExpectSameRotation(Transform::Euler(back), q, 1e-3f);
      }
    }
  }
}

TEST_F(TransformTest, LocalEulerAnglesReadBackWhatWasSet) {
  Transform* t = Make("t");
  t->SetLocalEulerAngles({30, 200, -10});
  // Angles are read back in the range from 0 to 360, so -10 returns as 350.
  ExpectNear(t->localEulerAngles(), {30, 200, 350}, 1e-2f);
  Transform* child = Make("child", t);
  // Sets a world rotation under a turned parent, so the local rotation has to cancel the parent's
  // before the world yaw can read 45.
  child->SetEulerAngles({0, 45, 0});
  ExpectNear(child->eulerAngles(), {0, 45, 0}, 1e-2f);
}

TEST_F(TransformTest, DirectionsFollowTheRotation) {
  Transform* t = Make("t");
  t->SetEulerAngles({0, 90, 0});
  ExpectNear(t->forward(), {1, 0, 0});
  ExpectNear(t->right(), {0, 0, -1});
  ExpectNear(t->up(), {0, 1, 0});
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseOrLocalValues) {
  Transform* holder = Make("holder");
  holder->SetPosition({10, 0, 0});
  holder->SetEulerAngles({0, 90, 0});
  holder->SetLocalScale({2, 2, 2});

  Transform* kept = Make("kept");
  kept->SetPosition({1, 2, 3});
  kept->SetEulerAngles({0, 30, 0});
  // With true the world pose is kept and the local values are recomputed: under a scale of 2,
  // local scale becomes 0.5 so that the world scale stays 1.
  kept->SetParent(holder, true);
  EXPECT_EQ(kept->parent(), holder);
  ExpectNear(kept->position(), {1, 2, 3});
  ExpectSameRotation(kept->rotation(), Transform::Euler(0, 30, 0));
  ExpectNear(kept->lossyScale(), {1, 1, 1});
  ExpectNear(kept->localScale(), {0.5f, 0.5f, 0.5f});

  Transform* local = Make("local");
  local->SetPosition({1, 0, 0});
  // With false the local numbers are kept, so the object moves in the world along with its new
  // parent.
  local->SetParent(holder, false);
  ExpectNear(local->localPosition(), {1, 0, 0});
  ExpectNear(local->position(), {10, 0, -2});  // yaw 90 maps +X to -Z, then scale 2

  // And back to the root: world stays.
  kept->SetParent(nullptr, true);
  EXPECT_EQ(kept->parent(), nullptr);
  ExpectNear(kept->position(), {1, 2, 3});
  EXPECT_EQ(scene.Find("kept"), kept->gameObject());
}

// A cycle would leave any walk up the parents without an end. The refused call must leave both
// existing links as they were, and an object cannot be its own parent either.
TEST_F(TransformTest, ReparentingUnderOwnDescendantIsRefused) {
  Transform* a = Make("a");
  Transform* b = Make("b", a);
  a->SetParent(b);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), a);
  a->SetParent(a);
  EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(TransformTest, FindsChildrenByNameAndPathAndKeepsSiblingOrder) {
  Transform* root = Make("root");
  Transform* a = Make("a", root);
  Transform* b = Make("b", root);
  Transform* deep = Make("deep", Make("mid", a));
  EXPECT_EQ(root->Find("a"), a);
  EXPECT_EQ(root->Find("a/mid/deep"), deep);
  EXPECT_EQ(root->Find("deep"), nullptr) << "a plain name only matches direct children";
  EXPECT_EQ(root->Find("a/nope/deep"), nullptr);
  // A scene path starts with the root's own name, whereas Transform::Find starts below the
  // transform it is called on.
  EXPECT_EQ(scene.Find("root/a/mid/deep"), deep->gameObject());

  EXPECT_EQ(a->GetSiblingIndex(), 0);
  b->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0), b);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  // An index past the end is clamped to the last place, here 1, while GetChild with an index past
  // the end returns null.
  b->SetSiblingIndex(99);
  EXPECT_EQ(root->GetChild(1), b);
  EXPECT_EQ(root->GetChild(2), nullptr);
  EXPECT_TRUE(deep->IsChildOf(*root));
  EXPECT_FALSE(root->IsChildOf(*deep));
  EXPECT_EQ(deep->root(), root);
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
  Transform* t = Make("t");
  t->SetPosition({1, 1, 1});
  // The targets lie sideways, behind and at a slant. For the first, (5, 1, 1) minus (1, 1, 1) is
  // (4, 0, 0), so forward must be (1, 0, 0).
  for (const Vector3& target : {Vector3(5, 1, 1), Vector3(1, 1, -4), Vector3(-2, 3, 7)}) {
    t->LookAt(target);
    ExpectNear(t->forward(), glm::normalize(target - t->position()));
    EXPECT_NEAR(t->right().y, 0.0f, kTol) << "right stays horizontal with the default up";
  }
  // Here the view direction is parallel to the default up vector, so their cross product is zero
  // and gives no right axis; LookAt has to settle on another one.
  t->LookAt(Vector3(1, 10, 1));  // straight up: still a valid rotation
  ExpectNear(t->forward(), {0, 1, 0});
}

TEST_F(TransformTest, TranslateAndRotateInSelfAndWorldSpace) {
  Transform* t = Make("t");
  t->SetEulerAngles({0, 90, 0});
  t->Translate({0, 0, 1});  // own forward is +X
  ExpectNear(t->position(), {1, 0, 0});
  // The same vector now moves along the world's Z axis, whatever the object's yaw.
  t->Translate({0, 0, 1}, engine::Space::World);
  ExpectNear(t->position(), {1, 0, 1});
  t->Rotate({0, 90, 0}, engine::Space::World);
  // The two yaws of 90 add up to 180, which turns forward to -Z.
  ExpectNear(t->forward(), {0, 0, -1});
}

}  // namespace
