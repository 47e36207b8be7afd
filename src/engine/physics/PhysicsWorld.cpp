/*
 * Implements the physics world on top of Bullet: colliders and bodies live in slots behind
 * generation-checked handles, and changes to them are carried into the Bullet objects at once. An
 * enabled solid collider on a body becomes part of that body's rigid shape, so changing it goes
 * through RebuildBody; static colliders and triggers have a collision object of their own, handled
 * by LinkObject, UnlinkObject and PlaceObject. A step lets Bullet move the bodies, refreshes their
 * bounds and the triggers they carry, then searches for overlaps itself and turns what the
 * ContactTracker reports into the event lists. Pairs ended between two steps wait in pending lists
 * until the next step.
 */
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/CoreContactAlgorithm.h"
#include "engine/physics/ConvexCore.h"

namespace engine {

namespace {

using bullet::FromBt;
using bullet::ToBt;

// Stands for "no body" in ColliderSlot::body, which makes the collider static.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Broadphase groups decide which objects Bullet's own step pairs up for contact response:
// dynamic bodies with everything solid, kinematic bodies with dynamic ones, static colliders
// with dynamic bodies. Triggers and bodies without a solid collider pair with nothing there;
// the overlap queries after the step find what they touch.
constexpr int kGroupDynamic = 1 << 0;
constexpr int kGroupKinematic = 1 << 1;
constexpr int kGroupStatic = 1 << 2;
constexpr int kGroupTrigger = 1 << 3;
// Bullet pairs two objects when each one's group is in the other's mask, so the masks have to
// agree both ways. Static against kinematic gives 4 & 1 = 0, hence no pair; static against dynamic
// gives 4 & 7 and 1 & 1, hence a pair.
constexpr int kMaskDynamic = kGroupDynamic | kGroupKinematic | kGroupStatic;
constexpr int kMaskKinematic = kGroupDynamic;
constexpr int kMaskStatic = kGroupDynamic;

// What a Bullet collision object stands for (its user index 2); its user index is the slot.
// Each collider's shape carries the collider's slot as its user index.
constexpr int kObjectCollider = 1;
constexpr int kObjectBody = 2;

// Boxes keep Bullet's usual collision margin unless they are too thin for it.
constexpr float kBoxMargin = 0.04f;
// Objects moved further than this share of their smallest half size in one step get a swept
// test, so that fast bodies do not tunnel through thin walls.
constexpr float kCcdThresholdShare = 0.5f;
constexpr float kCcdRadiusShare = 0.8f;
// Rays are cut to this length, which gives even an infinite maxDistance a finite end point.
constexpr float kMaxRayDistance = 1.0e6f;

bool Finite(float v) {
  return std::isfinite(v);
}
bool Finite(const Vector3& v) {
  return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

// A usable rotation: finite and not near zero length; returned normalised.
bool NormalizedRotation(const Quaternion& q, Quaternion& out) {
  if (!Finite(q.x) || !Finite(q.y) || !Finite(q.z) || !Finite(q.w)) return false;
  const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!(len > 1.0e-6f)) return false;
  // The constructor takes w first. A rotation of (2, 0, 0, 0) comes out as (1, 0, 0, 0).
  out = Quaternion(q.w / len, q.x / len, q.y / len, q.z / len);
  return true;
}

// Gate for poses handed in by callers. On failure it logs with `where` as the name of the calling
// method and leaves `out` untouched, so a caller can return before it has changed anything. The
// rotation need not have unit length, since it is normalised here.
bool ValidPose(const char* where, const Vector3& position, const Quaternion& rotation,
               btTransform& out) {
  Quaternion unit;
  if (!Finite(position) || !NormalizedRotation(rotation, unit)) {
    Log::EngineError(
        "{}: pose ({}, {}, {}) / ({}, {}, {}, {}) is not finite or has a zero rotation", where,
        position.x, position.y, position.z, rotation.w, rotation.x, rotation.y, rotation.z);
    return false;
  }
  out = btTransform(ToBt(unit), ToBt(position));
  return true;
}

bool PositiveFinite(float v) {
  return Finite(v) && v > 0.0f;
}

btTransform Translation(const btVector3& offset) {
  return btTransform(btQuaternion::getIdentity(), offset);
}

// Compares exactly, without a tolerance, so that even a tiny move counts as a change and slow
// movement is not swallowed.
bool SameTransform(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
         a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

}  // namespace

struct PhysicsWorld::Impl {
  struct ColliderSlot {
    // Starts at 1 while a default handle carries 0, and goes up with each removal, so that handles
    // from an earlier use of the slot stop matching.
    uint32_t generation = 1;
    bool alive = false;
    btVector3 center{0, 0, 0};
    // Smallest half extent of a box, or the radius of a sphere or capsule. RebuildBody sizes the
    // swept test with it.
    float minHalfSize = 0.0f;
    bool trigger = false;
    bool enabled = true;
    float friction = 0.0f;
    float restitution = 0.0f;
    void* userData = nullptr;
    uint32_t body = kNone;
    btTransform pose = btTransform::getIdentity();  // world, or relative to the body
    std::unique_ptr<btCollisionShape> shape;
    // Own collision object of static colliders and of triggers on bodies; solid colliders on
    // a body are part of the body's shape instead.
    std::unique_ptr<btCollisionObject> object;
    // The object may exist while this is false: unlinking keeps it for the next LinkObject.
    bool objectInWorld = false;

    // Placement of the shape in its owner's frame. The centre offset is turned by the pose: with
    // the pose at (1, 0, 0) and a centre of (0, 2, 0) the shape sits at (1, 2, 0), and with the
    // pose also turned 90 degrees about Z at (-1, 0, 0).
    btTransform LocalToOwner() const { return pose * Translation(center); }
    // Tells whether the collider belongs in its body's own shape, and thus whether a change to it
    // needs RebuildBody. Callers that change the slot read this first when they need the old
    // answer.
    bool SolidOnBody() const { return alive && enabled && !trigger && body != kNone; }
  };

  struct BodySlot {
    uint32_t generation = 1;
    bool alive = false;
    // Set for as long as the slot is alive, and in the world outside RebuildBody.
    std::unique_ptr<btRigidBody> rigid;
    // Made the first time the body has two or more solid colliders and then reused. It only points
    // to the child shapes, which the collider slots own.
    std::unique_ptr<btCompoundShape> compound;
    // The rigid body's frame relative to the body's pose: the solid collider's own placement
    // when there is exactly one, identity otherwise.
    btTransform shapeOffset = btTransform::getIdentity();
    std::vector<uint32_t> colliders;         // attached colliders, ascending slots
    // Indexed by Bullet's child index, so it has to be filled in the same order as the compound.
    // Empty while the body has fewer than two solid colliders.
    std::vector<uint32_t> compoundChildren;  // collider slot of each compound child
    // When false the body carries the placeholder shape, and pair and ray queries pass it over.
    bool hasSolids = false;
    // Kept for kinematic bodies too, although Bullet is given 0 for them, so that the body has a
    // mass again when it turns dynamic.
    float mass = 1.0f;
    bool kinematic = false;
    bool useGravity = true;
    uint32_t constraints = kConstraintNone;
    void* userData = nullptr;
  };

  // Collects the pairs of one general contact test into the tracker. Leaf pairs that the exact
  // core distance covers were measured that way already (see TestObjects) and are skipped.
  struct PairResult : btCollisionWorld::ContactResultCallback {
    Impl& impl;

    // The threshold lets Bullet report points that are still up to kContactOffset apart. AddPair
    // then applies the stricter limit for triggers.
    explicit PairResult(Impl& owner) : impl(owner) { m_closestDistanceThreshold = kContactOffset; }

    // Bullet calls this for each contact point, so the same pair can reach AddPair several times
    // in one test.
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      const btCollisionShape* s0 = w0->getCollisionShape();
      const btCollisionShape* s1 = w1->getCollisionShape();
      const auto core0 = ConvexCore::Of(*s0, w0->getWorldTransform());
      const auto core1 = ConvexCore::Of(*s1, w1->getWorldTransform());
      // Has to match the condition in TestObjects. For a body made of a box and a sphere against
      // another box, the sphere's pair was measured there and is dropped here, while the two boxes
      // are reported from here.
      if (core0 && core1 && ConvexCore::Distance(*core0, *core1)) return 0;
      // Leaf shapes name their collider, also inside a body's compound shape.
      impl.AddPair(s0->getUserIndex(), s1->getUserIndex(), point.getDistance());
      return 0;
    }
  };

  // One leaf shape of a collision object: a collider's own shape, or one child of a body's.
  struct Leaf {
    int collider = -1;
    const btCollisionShape* shape = nullptr;
    btTransform pose;
  };

  // Finds what one object of a body touches: walks the broadphase around it and tests each
  // candidate that can make a pair (see the class comment for the rules). A pair test, unlike
  // Bullet's whole-world contact test, honours the contact offset.
  struct PairQuery : btBroadphaseAabbCallback {
    Impl& impl;
    btCollisionObject* query;
    // A live body's slot: FindPairs starts its queries from bodies, so two static colliders make
    // no pair, even when one of them is a trigger.
    uint32_t queryBody;
    bool queryIsTrigger;
    PairResult result;

    PairQuery(Impl& owner, btCollisionObject* object, uint32_t body, bool isTrigger)
        : impl(owner), query(object), queryBody(body), queryIsTrigger(isTrigger), result(owner) {}

    // Asks the broadphase for everything near the object. The bounds are grown by kContactOffset
    // on each side, because a solid neighbour with a gap smaller than that still counts as a
    // contact and would be missed with tight bounds.
    void Run() {
      btVector3 aabbMin;
      btVector3 aabbMax;
      query->getCollisionShape()->getAabb(query->getWorldTransform(), aabbMin, aabbMax);
      const btVector3 offset(kContactOffset, kContactOffset, kContactOffset);
      impl.broadphase.aabbTest(aabbMin - offset, aabbMax + offset, *this);
    }

    bool process(const btBroadphaseProxy* proxy) override {
      auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (other != query && CanPair(*other)) impl.TestObjects(query, other, result);
      return true;
    }

    // Cheap filter ahead of the exact test; it also sees to it that two bodies are matched from
    // one side. With bodies 2 and 5, the queries of body 2 find the objects of body 5, while those
    // of body 5 turn away everything that belongs to body 2.
    bool CanPair(const btCollisionObject& other) const {
      const int index = other.getUserIndex();
      uint32_t otherBody = kNone;
      bool otherSolid = true;
      if (other.getUserIndex2() == kObjectBody) {
        otherBody = static_cast<uint32_t>(index);
        // What remains in the world for such a body is the placeholder shape. Its triggers are
        // objects of their own and come up as separate candidates.
        if (!impl.bodies[otherBody].hasSolids) return false;
      } else if (other.getUserIndex2() == kObjectCollider) {
        const ColliderSlot& c = impl.colliders[static_cast<size_t>(index)];
        otherBody = c.body;
        otherSolid = !c.trigger;
      } else {
        return false;
      }
      // Colliders of the same body do not pair with each other.
      if (otherBody == queryBody) return false;
      // A pair of two bodies is found by the query of the body with the lower slot.
      if (otherBody != kNone && otherBody < queryBody) return false;
      // Two solids need a dynamic body on at least one side. Pairs with a trigger skip this check,
      // so a trigger notices a kinematic body too.
      if (!queryIsTrigger && otherSolid) {
        const bool queryDynamic = !impl.bodies[queryBody].kinematic;
        const bool otherDynamic = otherBody != kNone && !impl.bodies[otherBody].kinematic;
        if (!queryDynamic && !otherDynamic) return false;
      }
      return true;
    }
  };

  // Nearest hit of a ray; knows which collider of a compound body was hit.
  struct RayQuery : btCollisionWorld::RayResultCallback {
    const Impl& impl;
    bool hitTriggers;
    // Slot of the nearest collider hit so far; -1 means the ray has hit nothing.
    int collider = -1;
    btVector3 normal{0, 0, 0};

    RayQuery(const Impl& owner, bool triggers) : impl(owner), hitTriggers(triggers) {}

    // Replaces Bullet's check of groups and masks. Triggers are in the world with an empty mask
    // and would otherwise be out of reach for a ray that asks for them.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      const int index = object->getUserIndex();
      if (object->getUserIndex2() == kObjectBody) {
        return impl.bodies[static_cast<size_t>(index)].hasSolids;
      }
      if (object->getUserIndex2() == kObjectCollider) {
        return hitTriggers || !impl.colliders[static_cast<size_t>(index)].trigger;
      }
      return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
      const btCollisionObject* object = result.m_collisionObject;
      const btCollisionShape* shape = object->getCollisionShape();
      int hit = shape->getUserIndex();
      // With a single solid collider the body uses that collider's shape, whose user index already
      // is the slot. For a compound, Bullet passes the index of the child in m_triangleIndex, and
      // compoundChildren turns it into the slot.
      if (shape->isCompound() && object->getUserIndex2() == kObjectBody) {
        const BodySlot& body = impl.bodies[static_cast<size_t>(object->getUserIndex())];
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        hit = child >= 0 && static_cast<size_t>(child) < body.compoundChildren.size()
                  ? static_cast<int>(body.compoundChildren[static_cast<size_t>(child)])
                  : -1;
      }
      // A hit that cannot be tied to a collider leaves the closest fraction as it was, so the ray
      // goes on looking past it.
      if (hit < 0) return m_closestHitFraction;
      collider = hit;
      // Lowering the fraction makes Bullet drop hits further away, so the last one accepted is the
      // nearest.
      m_closestHitFraction = result.m_hitFraction;
      m_collisionObject = object;
      normal = normalInWorldSpace
                   ? result.m_hitNormalLocal
                   : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
      return result.m_hitFraction;
    }
  };

  // The order of these members matters. They are destroyed in reverse, so the world goes before
  // the solver, broadphase, dispatcher and configuration it points to, and capsuleBoxFuncs
  // outlives the dispatcher it is registered with.
  btDefaultCollisionConfiguration configuration;
  // A walker's capsule against a box: exact contacts (see CoreContactAlgorithm).
  CoreContactAlgorithm::CapsuleBoxFuncs capsuleBoxFuncs;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  // Shape of a body without any solid collider; it pairs with nothing.
  btSphereShape placeholderShape{0.05f};

  std::vector<ColliderSlot> colliders;
  std::vector<BodySlot> bodies;
  std::vector<uint32_t> freeColliders;
  std::vector<uint32_t> freeBodies;
  // Live slots only; the vectors also hold the free ones.
  size_t colliderCount = 0;
  size_t bodyCount = 0;

  ContactTracker tracker;
  // This and the scratch lists below are working memory kept between calls to save allocations.
  // Their users clear them before filling, so nothing may rely on their content across calls.
  std::vector<ContactTracker::PairEvent> pairEvents;
  std::vector<uint32_t> solidScratch;
  std::vector<Leaf> leavesA;
  std::vector<Leaf> leavesB;
  std::vector<TriggerEvent> triggerEvents;
  std::vector<CollisionEvent> collisionEvents;
  // Exit events of pairs ended between steps; they open the next step's lists.
  std::vector<TriggerEvent> pendingTriggerEvents;
  std::vector<CollisionEvent> pendingCollisionEvents;
  uint64_t stepCount = 0;

  explicit Impl(const Vector3& gravity) {
    // Registered before any object is added, so that capsule and box pairs are handled by these
    // functions from the first step on.
    capsuleBoxFuncs.Register(configuration, dispatcher);
    world.setGravity(ToBt(gravity));
    // Static colliders and triggers refresh their bounds themselves when they move.
    world.setForceUpdateAllAabbs(false);
  }

  // The slots are declared after the world and so are destroyed before it. Their objects have to
  // be taken out here, while both sides still exist, or the world would be left with pointers to
  // freed objects.
  ~Impl() {
    for (ColliderSlot& c : colliders) {
      if (c.objectInWorld) world.removeCollisionObject(c.object.get());
    }
    for (BodySlot& b : bodies) {
      if (b.alive) world.removeRigidBody(b.rigid.get());
    }
  }

  // ---- handles ----

  ColliderSlot* Find(ColliderHandle h) {
    // A null handle fails here as well, since its index is larger than any slot. Otherwise the
    // generation decides: once collider 3:1 is removed, slot 3 has generation 2 and the old handle
    // finds nothing. The pointer returned goes into the vector and is not usable after a new slot
    // has been added.
    if (h.index >= colliders.size()) return nullptr;
    ColliderSlot& c = colliders[h.index];
    return c.alive && c.generation == h.generation ? &c : nullptr;
  }
  const ColliderSlot* Find(ColliderHandle h) const { return const_cast<Impl*>(this)->Find(h); }
  BodySlot* Find(BodyHandle h) {
    if (h.index >= bodies.size()) return nullptr;
    BodySlot& b = bodies[h.index];
    return b.alive && b.generation == h.generation ? &b : nullptr;
  }
  const BodySlot* Find(BodyHandle h) const { return const_cast<Impl*>(this)->Find(h); }

  ColliderHandle HandleOf(uint32_t collider) const {
    return ColliderHandle{collider, colliders[collider].generation};
  }
  BodyHandle BodyHandleOf(uint32_t body) const { return BodyHandle{body, bodies[body].generation}; }

  // Takes the slot freed last, with the generation its removal left it, or appends a new one.
  // Appending may move the slots and so ends references to them; the Bullet shapes and objects sit
  // behind unique_ptr and keep their addresses.
  uint32_t NewColliderSlot() {
    if (!freeColliders.empty()) {
      const uint32_t slot = freeColliders.back();
      freeColliders.pop_back();
      return slot;
    }
    colliders.emplace_back();
    return static_cast<uint32_t>(colliders.size() - 1);
  }
  uint32_t NewBodySlot() {
    if (!freeBodies.empty()) {
      const uint32_t slot = freeBodies.back();
      freeBodies.pop_back();
      return slot;
    }
    bodies.emplace_back();
    return static_cast<uint32_t>(bodies.size() - 1);
  }

  // ---- poses ----

  btTransform BodyPose(const BodySlot& b) const {
    // Undoes the offset that RebuildBody puts between the body's pose and Bullet's rigid frame. A
    // body at (5, 0, 0) whose only solid collider has its centre at (0, 1, 0) has its rigid frame
    // at (5, 1, 0); multiplying by the inverse offset gives (5, 0, 0) again.
    return b.rigid->getWorldTransform() * b.shapeOffset.inverse();
  }
  // World pose of the collider's owner frame.
  btTransform OwnerPose(const ColliderSlot& c) const {
    return c.body == kNone ? c.pose : BodyPose(bodies[c.body]) * c.pose;
  }
  btTransform ShapePose(const ColliderSlot& c) const {
    return OwnerPose(c) * Translation(c.center);
  }

  // Moves a collider's own collision object to where its owner now is.
  void PlaceObject(ColliderSlot& c) {
    // Disabled colliders and solid ones on a body have no object in the world, so for them this
    // does nothing.
    if (!c.objectInWorld) return;
    c.object->setWorldTransform(ShapePose(c));
    // The world does not refresh all bounds by itself, so without this the broadphase would go on
    // finding the object at its old place.
    world.updateSingleAabb(c.object.get());
  }

  // Needed after each move of a body, since Bullet knows nothing of the tie between a body and its
  // triggers. Solid colliders in the list drop out in PlaceObject.
  void PlaceBodyTriggers(const BodySlot& b) {
    for (uint32_t ci : b.colliders) PlaceObject(colliders[ci]);
  }

  // ---- Bullet membership ----

  // Puts a static collider or a trigger on a body into the world as its own object.
  void LinkObject(uint32_t ci) {
    ColliderSlot& c = colliders[ci];
    // Callers may call this without checking first: dead, disabled or already linked colliders are
    // left alone, as are solid ones on a body, which are in the world through the body's shape.
    if (!c.alive || !c.enabled || c.objectInWorld) return;
    if (c.body != kNone && !c.trigger) return;
    if (!c.object) {
      c.object = std::make_unique<btCollisionObject>();
      c.object->setCollisionShape(c.shape.get());
    }
    // Everything below is set again on each link, because the trigger flag or the body may have
    // changed while the object was out of the world.
    c.object->setUserIndex(static_cast<int>(ci));
    c.object->setUserIndex2(kObjectCollider);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    c.object->setFriction(c.friction);
    c.object->setRestitution(c.restitution);
    c.object->setWorldTransform(ShapePose(c));
    // The empty mask keeps a trigger out of Bullet's own pairs. PairQuery still finds it, because
    // the broadphase walk it uses does not look at groups.
    world.addCollisionObject(c.object.get(), c.trigger ? kGroupTrigger : kGroupStatic,
                             c.trigger ? 0 : kMaskStatic);
    // Never simulated: its bounds are refreshed whenever it is moved.
    c.object->forceActivationState(ISLAND_SLEEPING);
    c.objectInWorld = true;
  }

  void UnlinkObject(uint32_t ci) {
    // Has to run before the trigger flag changes, since Bullet fixes an object's group and mask
    // when it is added. Does nothing when the collider has no object in the world.
    ColliderSlot& c = colliders[ci];
    if (!c.objectInWorld) return;
    world.removeCollisionObject(c.object.get());
    c.objectInWorld = false;
  }

  // Rebuilds the rigid body of `bi` from its current solid colliders and settings, keeping its
  // pose and velocities. Out of the world meanwhile, so that Bullet drops stale pair data.
  void RebuildBody(uint32_t bi) {
    BodySlot& b = bodies[bi];
    btRigidBody& rigid = *b.rigid;
    // Both poses are read through the old shapeOffset, before it is replaced below. Read later,
    // they would mix the old rigid frame with the new offset and the body would jump.
    const btTransform pose = BodyPose(b);
    const btTransform previous = rigid.getInterpolationWorldTransform() * b.shapeOffset.inverse();
    // A body fresh from CreateBody is not in the world yet.
    if (rigid.isInWorld()) world.removeRigidBody(&rigid);

    solidScratch.clear();
    for (uint32_t ci : b.colliders) {
      if (colliders[ci].SolidOnBody()) solidScratch.push_back(ci);
    }
    b.compoundChildren.clear();
    btCollisionShape* shape = &placeholderShape;
    b.shapeOffset = btTransform::getIdentity();
    float friction = 0.0f;
    float restitution = 0.0f;
    float minHalfSize = std::numeric_limits<float>::max();
    // A lone solid collider lends its shape directly, and the rigid frame moves onto it instead.
    // As Bullet takes the origin of that frame as the centre of mass, the body then turns about
    // the collider's centre; with several solid colliders it turns about its own origin.
    if (solidScratch.size() == 1) {
      const ColliderSlot& c = colliders[solidScratch[0]];
      shape = c.shape.get();
      b.shapeOffset = c.LocalToOwner();
    } else if (solidScratch.size() > 1) {
      if (!b.compound) b.compound = std::make_unique<btCompoundShape>(false);
      // Children are taken off from the end, and the compound is filled anew below in the order of
      // solidScratch, which keeps child indices and compoundChildren in step.
      while (b.compound->getNumChildShapes() > 0) {
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
      }
      for (uint32_t ci : solidScratch) {
        b.compound->addChildShape(colliders[ci].LocalToOwner(), colliders[ci].shape.get());
        b.compoundChildren.push_back(ci);
      }
      // Computed from the present children, so that the bounds do not keep the extent of ones that
      // were removed.
      b.compound->recalculateLocalAabb();
      shape = b.compound.get();
    }
    // One rigid body has one set of values, so the colliders are merged: frictions of 0 and 0.6
    // give 0.6, and half sizes of 0.5 and 0.2 give 0.2, so that the swept test suits the thinnest
    // part.
    for (uint32_t ci : solidScratch) {
      friction = std::max(friction, colliders[ci].friction);
      restitution = std::max(restitution, colliders[ci].restitution);
      minHalfSize = std::min(minHalfSize, colliders[ci].minHalfSize);
    }
    b.hasSolids = !solidScratch.empty();

    rigid.setCollisionShape(shape);
    rigid.setFriction(friction);
    rigid.setRestitution(restitution);
    int flags = rigid.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) {
      rigid.setMassProps(0, btVector3(0, 0, 0));
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
      btVector3 inertia(0, 0, 0);
      // Without solid colliders this is the inertia of the placeholder sphere.
      shape->calculateLocalInertia(b.mass, inertia);
      rigid.setMassProps(b.mass, inertia);
    }
    // Has to come after setMassProps, which marks an object with zero mass as static. Writing the
    // flags prepared above removes that mark from a kinematic body again.
    rigid.setCollisionFlags(flags);
    rigid.updateInertiaTensor();
    // The saved poses are put back through the new offset, so the body's own pose is the same as
    // before even if its set of colliders has changed.
    rigid.setWorldTransform(pose * b.shapeOffset);
    rigid.setInterpolationWorldTransform(previous * b.shapeOffset);

    // Settled before the body is added, because addRigidBody gives it the world's gravity unless
    // this flag is set.
    if (b.useGravity) {
      rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
      rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      rigid.setGravity(btVector3(0, 0, 0));
    }
    if (b.hasSolids && !b.kinematic) {
      // For a smallest half size of 0.5 the swept test starts when a step moves the body by more
      // than 0.25, and it sweeps a sphere of radius 0.4.
      rigid.setCcdMotionThreshold(minHalfSize * kCcdThresholdShare);
      rigid.setCcdSweptSphereRadius(minHalfSize * kCcdRadiusShare);
    } else {
      rigid.setCcdMotionThreshold(0);
    }
    ApplyConstraints(b);

    // A body without solid colliders stays in the world with an empty group and mask: it still
    // falls and moves by its velocity but collides with nothing.
    int group = 0;
    int mask = 0;
    if (b.hasSolids) {
      group = b.kinematic ? kGroupKinematic : kGroupDynamic;
      mask = b.kinematic ? kMaskKinematic : kMaskDynamic;
    }
    world.addRigidBody(&rigid, group, mask);
    // Keeps Bullet from putting a resting body to sleep; setting a velocity would not wake it by
    // itself.
    rigid.forceActivationState(DISABLE_DEACTIVATION);
    PlaceBodyTriggers(b);
  }

  // Turns the lock bits into one factor per axis, 0 for locked and 1 for free, which Bullet
  // applies to later changes of velocity. Speed the body already has is cut here too: with
  // kFreezePositionY set, (3, -2, 1) becomes (3, 0, 1). A kinematic body keeps its velocity, since
  // that describes how it is being moved.
  void ApplyConstraints(BodySlot& b) {
    auto axis = [&](uint32_t bit) { return (b.constraints & bit) ? btScalar(0) : btScalar(1); };
    const btVector3 linear(axis(kFreezePositionX), axis(kFreezePositionY), axis(kFreezePositionZ));
    const btVector3 angular(axis(kFreezeRotationX), axis(kFreezeRotationY), axis(kFreezeRotationZ));
    b.rigid->setLinearFactor(linear);
    b.rigid->setAngularFactor(angular);
    if (!b.kinematic) {
      b.rigid->setLinearVelocity(b.rigid->getLinearVelocity() * linear);
      b.rigid->setAngularVelocity(b.rigid->getAngularVelocity() * angular);
    }
  }

  // Bookkeeping only: the collider's body and the body's list have to change together. The caller
  // sets the pose and then links the collider or rebuilds the body.
  void AttachToBody(uint32_t ci, uint32_t bi) {
    colliders[ci].body = bi;
    auto& list = bodies[bi].colliders;
    // Inserting at the lower bound keeps the list ascending, and with it the order of the
    // compound's children.
    list.insert(std::lower_bound(list.begin(), list.end(), ci), ci);
  }
  void DetachFromBody(uint32_t ci) {
    const uint32_t bi = colliders[ci].body;
    // A static collider is in no list, so there is nothing to undo.
    if (bi == kNone) return;
    auto& list = bodies[bi].colliders;
    list.erase(std::remove(list.begin(), list.end(), ci), list.end());
    colliders[ci].body = kNone;
  }

  // ---- events ----

  // Ends the collider's pairs now; their Exit events open the next step's lists.
  void EndPairsNow(uint32_t ci, bool removing) {
    // Callers do this before they change the slot, so that HandleOf still gives the generation the
    // collider's handle carries.
    pairEvents.clear();
    tracker.EndPairsOf(ci, pairEvents);
    for (const ContactTracker::PairEvent& e : pairEvents) {
      // With `removing` set, the ended collider's own user pointer is reported as null, since its
      // owner may be gone by the time the event is read. The other side keeps its pointer.
      void* userA = removing && e.a == ci ? nullptr : colliders[e.a].userData;
      void* userB = removing && e.b == ci ? nullptr : colliders[e.b].userData;
      if (e.kind == ContactTracker::Kind::Trigger) {
        pendingTriggerEvents.push_back({e.phase, HandleOf(e.a), HandleOf(e.b), userA, userB});
      } else {
        pendingCollisionEvents.push_back({e.phase, HandleOf(e.a), HandleOf(e.b), userA, userB});
      }
    }
  }

  // A pair of colliders `distance` apart (negative: overlapping) found by a pair test.
  void AddPair(int i0, int i1, btScalar distance) {
    // Negative indices come from shapes that belong to no collider, such as the placeholder.
    if (i0 < 0 || i1 < 0 || i0 == i1) return;
    auto c0 = static_cast<uint32_t>(i0);
    auto c1 = static_cast<uint32_t>(i1);
    const bool t0 = colliders[c0].trigger;
    const bool t1 = colliders[c1].trigger;
    // A trigger pair needs a distance of at most 0, so touching exactly counts and the contact
    // offset does not. With trigger 7 and solid 3 the pair is stored as (7, 3); if both are
    // triggers it is (3, 7).
    if (t0 || t1) {
      if (distance > 0) return;
      // The trigger comes first; of two triggers, the lower slot.
      if (!t0 || (t1 && c1 < c0)) std::swap(c0, c1);
      tracker.Add(c0, c1, ContactTracker::Kind::Trigger);
    } else {
      if (distance > kContactOffset) return;
      // Ordering by slot makes the key the same whichever object found the other.
      tracker.Add(std::min(c0, c1), std::max(c0, c1), ContactTracker::Kind::Collision);
    }
  }

  void LeavesOf(const btCollisionObject& object, std::vector<Leaf>& out) const {
    // A compound yields one leaf per child, with the child's world pose and its slot from
    // compoundChildren. Any other object is a single leaf whose shape names the collider.
    out.clear();
    const btCollisionShape* shape = object.getCollisionShape();
    if (shape->isCompound() && object.getUserIndex2() == kObjectBody) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      const BodySlot& body = bodies[static_cast<size_t>(object.getUserIndex())];
      for (int k = 0; k < compound->getNumChildShapes(); ++k) {
        out.push_back({static_cast<int>(body.compoundChildren[static_cast<size_t>(k)]),
                       compound->getChildShape(k),
                       object.getWorldTransform() * compound->getChildTransform(k)});
      }
      return;
    }
    out.push_back({shape->getUserIndex(), shape, object.getWorldTransform()});
  }

  // Measures every leaf pair of two objects by the distance of their cores; the general contact
  // test runs only when a leaf pair is not covered (two boxes). Sphere, capsule and box pairs
  // are what triggers and walkers are made of, and Bullet's convex test for them iterates (and
  // runs a penetration solver whenever they overlap, as every trigger pair that stays does).
  void TestObjects(btCollisionObject* a, btCollisionObject* b, PairResult& result) {
    LeavesOf(*a, leavesA);
    LeavesOf(*b, leavesB);
    bool general = false;
    for (const Leaf& la : leavesA) {
      const auto coreA = ConvexCore::Of(*la.shape, la.pose);
      for (const Leaf& lb : leavesB) {
        const auto coreB = ConvexCore::Of(*lb.shape, lb.pose);
        // Empty when either shape has no core or the two cores have no exact distance; such a leaf
        // pair is left to the general test.
        const auto distance =
            coreA && coreB ? ConvexCore::Distance(*coreA, *coreB) : std::optional<btScalar>();
        if (distance) {
          AddPair(la.collider, lb.collider, *distance);
        } else {
          general = true;
        }
      }
    }
    // Runs once for the two objects however many leaf pairs need it. PairResult drops the leaf
    // pairs already measured above.
    if (general) world.contactPairTest(a, b, result);
  }

  void FindPairs() {
    // Everything found between BeginStep and EndStep makes up this step's pairs; EndStep then
    // gives the events with their phases.
    tracker.BeginStep();
    for (uint32_t bi = 0; bi < bodies.size(); ++bi) {
      BodySlot& b = bodies[bi];
      if (!b.alive) continue;
      if (b.hasSolids) PairQuery(*this, b.rigid.get(), bi, false).Run();
      for (uint32_t ci : b.colliders) {
        ColliderSlot& c = colliders[ci];
        // An object in the world that hangs on a body has to be a trigger, because LinkObject
        // turns solid ones away. That is why `true` can be passed without looking.
        if (c.objectInWorld) PairQuery(*this, c.object.get(), bi, true).Run();
      }
    }
    pairEvents.clear();
    tracker.EndStep(pairEvents);
    // The slots named here are still in use, because RemoveCollider takes a collider's pairs out
    // of the tracker first.
    for (const ContactTracker::PairEvent& e : pairEvents) {
      const ColliderSlot& a = colliders[e.a];
      const ColliderSlot& b = colliders[e.b];
      if (e.kind == ContactTracker::Kind::Trigger) {
        triggerEvents.push_back({e.phase, HandleOf(e.a), HandleOf(e.b), a.userData, b.userData});
      } else {
        collisionEvents.push_back({e.phase, HandleOf(e.a), HandleOf(e.b), a.userData, b.userData});
      }
    }
  }

  void Step(float dt) {
    // Replaces the last step's events, so spans handed out earlier end here. The waiting Exit
    // events come first, ahead of anything this step finds.
    triggerEvents.assign(pendingTriggerEvents.begin(), pendingTriggerEvents.end());
    collisionEvents.assign(pendingCollisionEvents.begin(), pendingCollisionEvents.end());
    pendingTriggerEvents.clear();
    pendingCollisionEvents.clear();

    // No sub-steps: one call, one step of dt.
    world.stepSimulation(dt, 0);
    // Bounds as the step left the bodies, for the overlap queries. Only bodies move in a step:
    // static colliders and triggers sleep and refresh their bounds when they are moved.
    for (const BodySlot& b : bodies) {
      if (!b.alive) continue;
      world.updateSingleAabb(b.rigid.get());
      PlaceBodyTriggers(b);
    }
    // Comes after the loop above, because the queries read the bounds and trigger poses that the
    // loop has just updated.
    FindPairs();
    ++stepCount;
  }

  // ---- shapes ----

  static bool ValidShape(const ColliderDesc& d) {
    // MakeShape does no checks of its own and relies on this one. The comparisons are written so
    // that NaN, infinity, zero and negative sizes fail; only a capsule's height may be zero.
    switch (d.shape) {
      case ColliderShape::Box:
        if (!PositiveFinite(d.halfExtents.x) || !PositiveFinite(d.halfExtents.y) ||
            !PositiveFinite(d.halfExtents.z)) {
          Log::EngineError(
              "PhysicsWorld::CreateCollider: box half extents ({}, {}, {}) must be "
              "positive and finite",
              d.halfExtents.x, d.halfExtents.y, d.halfExtents.z);
          return false;
        }
        return true;
      case ColliderShape::Sphere:
        if (!PositiveFinite(d.radius)) {
          Log::EngineError(
              "PhysicsWorld::CreateCollider: sphere radius {} must be positive and "
              "finite",
              d.radius);
          return false;
        }
        return true;
      case ColliderShape::Capsule:
        if (!PositiveFinite(d.radius) || !Finite(d.height) || d.height < 0.0f) {
          Log::EngineError(
              "PhysicsWorld::CreateCollider: capsule radius {} / height {} must be "
              "positive and finite",
              d.radius, d.height);
          return false;
        }
        return true;
    }
    // Reached when the value is none of the enumerators, for example after a cast from an integer.
    Log::EngineError("PhysicsWorld::CreateCollider: unknown shape type {}",
                     static_cast<int>(d.shape));
    return false;
  }

  static std::unique_ptr<btCollisionShape> MakeShape(const ColliderDesc& d, float& minHalfSize) {
    switch (d.shape) {
      case ColliderShape::Box: {
        auto box = std::make_unique<btBoxShape>(ToBt(d.halfExtents));
        minHalfSize = std::min({d.halfExtents.x, d.halfExtents.y, d.halfExtents.z});
        // A box with half extents (1, 0.05, 1) gets a margin of 0.025, half its thinnest half
        // extent, while one of 0.5 on each axis gets the full 0.04.
        box->setMargin(std::min(kBoxMargin, 0.5f * minHalfSize));
        return box;
      }
      case ColliderShape::Sphere:
        minHalfSize = d.radius;
        return std::make_unique<btSphereShape>(d.radius);
      case ColliderShape::Capsule:
        // A radius of 0.5 and a height of 2 leave a straight part of 1. A height of 0.6 would
        // leave -0.4, which is raised to 0, so the capsule becomes a sphere.
        minHalfSize = d.radius;
        // The full height includes both caps; Bullet takes the straight part between them.
        return std::make_unique<btCapsuleShape>(d.radius, std::max(0.0f, d.height - 2 * d.radius));
    }
    return nullptr;
  }
};

// ---- world ----

PhysicsWorld::PhysicsWorld(const Vector3& gravity) : m_impl(std::make_unique<Impl>(gravity)) {}

// Defined here because the unique_ptr needs the complete Impl to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const Vector3& gravity) {
  if (!Finite(gravity)) {
    Log::EngineError("PhysicsWorld::SetGravity: gravity ({}, {}, {}) is not finite", gravity.x,
                     gravity.y, gravity.z);
    return;
  }
  // Bullet passes the new value on to its dynamic bodies, except those with gravity switched off
  // through BT_DISABLE_WORLD_GRAVITY.
  m_impl->world.setGravity(ToBt(gravity));
}

Vector3 PhysicsWorld::Gravity() const {
  return FromBt(m_impl->world.getGravity());
}

void PhysicsWorld::Step(float fixedDt) {
  // A refused step leaves the step count and the events of the previous step as they are, so a
  // caller that reads the events anyway sees the old ones again.
  if (!PositiveFinite(fixedDt)) {
    Log::EngineError("PhysicsWorld::Step: fixed step {} s is not a positive, finite time", fixedDt);
    return;
  }
  m_impl->Step(fixedDt);
}

uint64_t PhysicsWorld::StepCount() const {
  return m_impl->stepCount;
}

// The span points into a list that the next step refills, so it has to be read before then.
std::span<const TriggerEvent> PhysicsWorld::TriggerEvents() const {
  return m_impl->triggerEvents;
}

std::span<const CollisionEvent> PhysicsWorld::CollisionEvents() const {
  return m_impl->collisionEvents;
}

size_t PhysicsWorld::BodyCount() const {
  return m_impl->bodyCount;
}
size_t PhysicsWorld::ColliderCount() const {
  return m_impl->colliderCount;
}

// ---- bodies ----

BodyHandle PhysicsWorld::CreateBody(const BodyDesc& desc) {
  Impl& m = *m_impl;
  // All checks come before a slot is taken, so a refused description leaves the world unchanged.
  btTransform pose;
  if (!ValidPose("PhysicsWorld::CreateBody", desc.pose.position, desc.pose.rotation, pose)) {
    return {};
  }
  if (!desc.isKinematic && !PositiveFinite(desc.mass)) {
    Log::EngineError(
        "PhysicsWorld::CreateBody: mass {} of a dynamic body must be positive and "
        "finite",
        desc.mass);
    return {};
  }
  if (!Finite(desc.linearDamping) || !Finite(desc.angularDamping) || desc.linearDamping < 0 ||
      desc.angularDamping < 0) {
    Log::EngineError("PhysicsWorld::CreateBody: damping {} / {} must be finite and not negative",
                     desc.linearDamping, desc.angularDamping);
    return {};
  }
  const uint32_t bi = m.NewBodySlot();
  Impl::BodySlot& b = m.bodies[bi];
  b.alive = true;
  // A kinematic body may come with an unusable mass such as 0. It is stored as 1, so that a later
  // switch to dynamic finds a valid value.
  b.mass = desc.isKinematic ? (PositiveFinite(desc.mass) ? desc.mass : 1.0f) : desc.mass;
  b.kinematic = desc.isKinematic;
  b.useGravity = desc.useGravity;
  // Drops bits that are no axis lock: 5 becomes 4, which is kFreezePositionY.
  b.constraints = desc.constraints & kFreezeAll;
  b.userData = desc.userData;
  b.shapeOffset = btTransform::getIdentity();
  b.colliders.clear();
  b.compoundChildren.clear();
  b.hasSolids = false;
  // There is no motion state; poses are read from and written to the rigid body directly. The
  // placeholder shape holds the place until RebuildBody picks the real one.
  btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, &m.placeholderShape);
  info.m_linearDamping = desc.linearDamping;
  info.m_angularDamping = desc.angularDamping;
  b.rigid = std::make_unique<btRigidBody>(info);
  b.rigid->setUserIndex(static_cast<int>(bi));
  b.rigid->setUserIndex2(kObjectBody);
  b.rigid->setWorldTransform(pose);
  // Both transforms start out equal, so that a kinematic body does not seem to have moved before
  // its first step.
  b.rigid->setInterpolationWorldTransform(pose);
  // Sets mass, flags, constraints and gravity from the slot and adds the body to the world.
  m.RebuildBody(bi);
  ++m.bodyCount;
  return m.BodyHandleOf(bi);
}

bool PhysicsWorld::RemoveBody(BodyHandle handle) {
  Impl& m = *m_impl;
  Impl::BodySlot* b = m.Find(handle);
  if (!b) return false;
  const uint32_t bi = handle.index;
  // The colliders stay where they are, now static.
  std::vector<uint32_t> attached;
  attached.swap(b->colliders);
  std::vector<btTransform> poses;
  poses.reserve(attached.size());
  // Read while the rigid body still exists, since OwnerPose goes through it.
  for (uint32_t ci : attached) poses.push_back(m.OwnerPose(m.colliders[ci]));
  m.world.removeRigidBody(b->rigid.get());
  // Colliders that were part of the body's shape get an object of their own now, and triggers are
  // linked again with their world pose. No pairs are ended here; the next step's search decides
  // which of them go on.
  for (size_t i = 0; i < attached.size(); ++i) {
    Impl::ColliderSlot& c = m.colliders[attached[i]];
    m.UnlinkObject(attached[i]);
    c.body = kNone;
    c.pose = poses[i];
    m.LinkObject(attached[i]);
  }
  // The rigid body goes first, as it may still point to the compound.
  b->rigid.reset();
  b->compound.reset();
  b->compoundChildren.clear();
  b->alive = false;
  b->userData = nullptr;
  ++b->generation;
  m.freeBodies.push_back(bi);
  --m.bodyCount;
  return true;
}

bool PhysicsWorld::IsValid(BodyHandle body) const {
  return m_impl->Find(body) != nullptr;
}

Pose PhysicsWorld::GetPose(BodyHandle handle) const {
  const Impl::BodySlot* b = m_impl->Find(handle);
  return b ? FromBt(m_impl->BodyPose(*b)) : Pose{};
}

bool PhysicsWorld::SetPose(BodyHandle handle, const Vector3& position, const Quaternion& rotation) {
  Impl& m = *m_impl;
  Impl::BodySlot* b = m.Find(handle);
  btTransform pose;
  if (!b || !ValidPose("PhysicsWorld::SetPose(body)", position, rotation, pose)) return false;
  // Bullet holds the rigid frame, so the offset is applied here, the reverse of BodyPose.
  const btTransform rigidPose = pose * b->shapeOffset;
  b->rigid->setWorldTransform(rigidPose);
  // A kinematic body keeps its last pose as the start of the move, so that the next step gives
  // it the velocity of the move.
  if (!b->kinematic) b->rigid->setInterpolationWorldTransform(rigidPose);
  m.world.updateSingleAabb(b->rigid.get());
  m.PlaceBodyTriggers(*b);
  return true;
}

Vector3 PhysicsWorld::GetLinearVelocity(BodyHandle handle) const {
  const Impl::BodySlot* b = m_impl->Find(handle);
  return b ? FromBt(b->rigid->getLinearVelocity()) : Vector3(0.0f);
}

bool PhysicsWorld::SetLinearVelocity(BodyHandle handle, const Vector3& velocity) {
  Impl::BodySlot* b = m_impl->Find(handle);
  // A kinematic body takes its velocity from its moves between steps, so setting one is refused.
  if (!b || b->kinematic) return false;
  if (!Finite(velocity)) {
    Log::EngineError("PhysicsWorld::SetLinearVelocity: velocity ({}, {}, {}) is not finite",
                     velocity.x, velocity.y, velocity.z);
    return false;
  }
  // Multiplying by the factor keeps locked axes at zero: (3, 5, 0) with Y locked becomes (3, 0,
  // 0).
  b->rigid->setLinearVelocity(ToBt(velocity) * b->rigid->getLinearFactor());
  return true;
}

Vector3 PhysicsWorld::GetAngularVelocity(BodyHandle handle) const {
  const Impl::BodySlot* b = m_impl->Find(handle);
  return b ? FromBt(b->rigid->getAngularVelocity()) : Vector3(0.0f);
}

bool PhysicsWorld::SetAngularVelocity(BodyHandle handle, const Vector3& velocity) {
  Impl::BodySlot* b = m_impl->Find(handle);
  if (!b || b->kinematic) return false;
  if (!Finite(velocity)) {
    Log::EngineError("PhysicsWorld::SetAngularVelocity: velocity ({}, {}, {}) is not finite",
                     velocity.x, velocity.y, velocity.z);
    return false;
  }
  b->rigid->setAngularVelocity(ToBt(velocity) * b->rigid->getAngularFactor());
  return true;
}

uint32_t PhysicsWorld::GetConstraints(BodyHandle handle) const {
  const Impl::BodySlot* b = m_impl->Find(handle);
  return b ? b->constraints : kConstraintNone;
}

bool PhysicsWorld::SetConstraints(BodyHandle handle, uint32_t constraints) {
  Impl::BodySlot* b = m_impl->Find(handle);
  if (!b) return false;
  b->constraints = constraints & kFreezeAll;
  m_impl->ApplyConstraints(*b);
  return true;
}

bool PhysicsWorld::IsKinematic(BodyHandle handle) const {
  const Impl::BodySlot* b = m_impl->Find(handle);
  return b && b->kinematic;
}

bool PhysicsWorld::SetKinematic(BodyHandle handle, bool kinematic) {
  Impl::BodySlot* b = m_impl->Find(handle);
  if (!b) return false;
  if (b->kinematic == kinematic) return true;
  b->kinematic = kinematic;
  // RebuildBody keeps velocities, so those from the dynamic phase have to be cleared here.
  if (kinematic) {
    b->rigid->setLinearVelocity(btVector3(0, 0, 0));
    b->rigid->setAngularVelocity(btVector3(0, 0, 0));
  }
  m_impl->RebuildBody(handle.index);
  return true;
}

float PhysicsWorld::GetMass(BodyHandle handle) const {
  const Impl::BodySlot* b = m_impl->Find(handle);
  return b ? b->mass : 0.0f;
}

bool PhysicsWorld::SetMass(BodyHandle handle, float mass) {
  Impl::BodySlot* b = m_impl->Find(handle);
  if (!b) return false;
  if (!PositiveFinite(mass)) {
    Log::EngineError("PhysicsWorld::SetMass: mass {} must be positive and finite", mass);
    return false;
  }
  // For a kinematic body the value is just stored; Bullet sees it once the body turns dynamic.
  b->mass = mass;
  m_impl->RebuildBody(handle.index);
  return true;
}

bool PhysicsWorld::SetUseGravity(BodyHandle handle, bool useGravity) {
  Impl::BodySlot* b = m_impl->Find(handle);
  if (!b) return false;
  if (b->useGravity == useGravity) return true;
  b->useGravity = useGravity;
  // The rebuild takes the body out and adds it again, and adding is when Bullet hands it the
  // world's gravity.
  m_impl->RebuildBody(handle.index);
  return true;
}

void* PhysicsWorld::GetUserData(BodyHandle handle) const {
  const Impl::BodySlot* b = m_impl->Find(handle);
  return b ? b->userData : nullptr;
}

bool PhysicsWorld::SetUserData(BodyHandle handle, void* userData) {
  Impl::BodySlot* b = m_impl->Find(handle);
  if (!b) return false;
  b->userData = userData;
  return true;
}

// ---- colliders ----

ColliderHandle PhysicsWorld::CreateCollider(const ColliderDesc& desc) {
  Impl& m = *m_impl;
  // As in CreateBody, everything is checked before a slot is taken, so a failure changes nothing.
  if (!Impl::ValidShape(desc)) return {};
  btTransform pose;
  if (!ValidPose("PhysicsWorld::CreateCollider", desc.pose.position, desc.pose.rotation, pose)) {
    return {};
  }
  if (!Finite(desc.center)) {
    Log::EngineError("PhysicsWorld::CreateCollider: centre ({}, {}, {}) is not finite",
                     desc.center.x, desc.center.y, desc.center.z);
    return {};
  }
  if (!Finite(desc.friction) || desc.friction < 0 || !Finite(desc.restitution) ||
      desc.restitution < 0) {
    Log::EngineError(
        "PhysicsWorld::CreateCollider: friction {} / restitution {} must be finite "
        "and not negative",
        desc.friction, desc.restitution);
    return {};
  }
  if (!desc.body.IsNull() && !m.Find(desc.body)) {
    Log::EngineError("PhysicsWorld::CreateCollider: body handle {}:{} is not a live body",
                     desc.body.index, desc.body.generation);
    return {};
  }
  const uint32_t ci = m.NewColliderSlot();
  Impl::ColliderSlot& c = m.colliders[ci];
  c.alive = true;
  c.shape = Impl::MakeShape(desc, c.minHalfSize);
  // Contact and ray results find the way back to the collider through this index.
  c.shape->setUserIndex(static_cast<int>(ci));
  c.center = ToBt(desc.center);
  c.trigger = desc.isTrigger;
  c.enabled = desc.enabled;
  c.friction = desc.friction;
  c.restitution = desc.restitution;
  c.userData = desc.userData;
  c.pose = pose;
  c.body = kNone;
  c.object.reset();
  c.objectInWorld = false;
  // The body has to be known before LinkObject, which decides by it whether the collider gets its
  // own object.
  if (!desc.body.IsNull()) m.AttachToBody(ci, desc.body.index);
  // An enabled collider is served by just one of these two calls: LinkObject for static ones and
  // triggers, RebuildBody for solid ones on a body. A disabled one stays out of the world until
  // SetEnabled.
  m.LinkObject(ci);
  if (c.SolidOnBody()) m.RebuildBody(c.body);
  ++m.colliderCount;
  return m.HandleOf(ci);
}

bool PhysicsWorld::RemoveCollider(ColliderHandle handle) {
  Impl& m = *m_impl;
  Impl::ColliderSlot* c = m.Find(handle);
  if (!c) return false;
  const uint32_t ci = handle.index;
  // First, while the slot still carries the collider's generation, so that the Exit events name
  // the handle its users hold.
  m.EndPairsNow(ci, true);
  m.UnlinkObject(ci);
  const uint32_t bi = c->body;
  // Read before `alive` is cleared, as it would be false afterwards.
  const bool wasSolid = c->SolidOnBody();
  c->alive = false;
  m.DetachFromBody(ci);
  // The body lets go of the shape before it is destroyed.
  if (wasSolid) m.RebuildBody(bi);
  // The object points to the shape, so it is destroyed before it.
  c->object.reset();
  c->shape.reset();
  c->userData = nullptr;
  ++c->generation;
  m.freeColliders.push_back(ci);
  --m.colliderCount;
  return true;
}

bool PhysicsWorld::IsValid(ColliderHandle collider) const {
  return m_impl->Find(collider) != nullptr;
}

bool PhysicsWorld::IsEnabled(ColliderHandle handle) const {
  const Impl::ColliderSlot* c = m_impl->Find(handle);
  return c && c->enabled;
}

bool PhysicsWorld::SetEnabled(ColliderHandle handle, bool enabled) {
  Impl& m = *m_impl;
  Impl::ColliderSlot* c = m.Find(handle);
  if (!c) return false;
  if (c->enabled == enabled) return true;
  const uint32_t ci = handle.index;
  // Enabling needs no such step, because a disabled collider has no pairs left.
  if (!enabled) m.EndPairsNow(ci, false);
  m.UnlinkObject(ci);
  c->enabled = enabled;
  m.LinkObject(ci);
  // SolidOnBody would not do here: it is already false for a collider that was just disabled, yet
  // the body still has to drop its shape.
  if (c->body != kNone && !c->trigger) m.RebuildBody(c->body);
  return true;
}

bool PhysicsWorld::IsTrigger(ColliderHandle handle) const {
  const Impl::ColliderSlot* c = m_impl->Find(handle);
  return c && c->trigger;
}

bool PhysicsWorld::SetTrigger(ColliderHandle handle, bool trigger) {
  Impl& m = *m_impl;
  Impl::ColliderSlot* c = m.Find(handle);
  if (!c) return false;
  if (c->trigger == trigger) return true;
  const uint32_t ci = handle.index;
  // A pair is tracked as either trigger or collision, so the old ones end here and the next step
  // may begin new ones of the other kind.
  m.EndPairsNow(ci, false);
  m.UnlinkObject(ci);
  c->trigger = trigger;
  m.LinkObject(ci);
  // The body gains or loses a solid part, depending on the direction of the change.
  if (c->body != kNone) m.RebuildBody(c->body);
  return true;
}

BodyHandle PhysicsWorld::GetBody(ColliderHandle handle) const {
  const Impl::ColliderSlot* c = m_impl->Find(handle);
  return c && c->body != kNone ? m_impl->BodyHandleOf(c->body) : BodyHandle{};
}

bool PhysicsWorld::SetBody(ColliderHandle handle, BodyHandle body) {
  Impl& m = *m_impl;
  Impl::ColliderSlot* c = m.Find(handle);
  if (!c) return false;
  uint32_t target = kNone;
  if (!body.IsNull()) {
    if (!m.Find(body)) {
      Log::EngineError("PhysicsWorld::SetBody: body handle {}:{} is not a live body", body.index,
                       body.generation);
      return false;
    }
    target = body.index;
  }
  // Also covers a static collider that is told to stay static.
  if (c->body == target) return true;
  const uint32_t ci = handle.index;
  // Taken before the collider is detached, so that it stays where it is in the world while its
  // pose changes to the new owner's frame.
  const btTransform world = m.OwnerPose(*c);
  const uint32_t previous = c->body;
  const bool wasSolid = c->SolidOnBody();
  m.UnlinkObject(ci);
  m.DetachFromBody(ci);
  if (target != kNone) {
    m.AttachToBody(ci, target);
    // For a body at (5, 0, 0) and a collider at (6, 1, 0), neither of them turned, the pose
    // becomes (1, 1, 0).
    c->pose = m.BodyPose(m.bodies[target]).inverse() * world;
  } else {
    c->pose = world;
  }
  m.LinkObject(ci);
  // The old body lets go of the shape before the new one takes it up.
  if (wasSolid) m.RebuildBody(previous);
  if (c->SolidOnBody()) m.RebuildBody(target);
  return true;
}

Pose PhysicsWorld::GetPose(ColliderHandle handle) const {
  const Impl::ColliderSlot* c = m_impl->Find(handle);
  return c ? FromBt(m_impl->OwnerPose(*c)) : Pose{};
}

bool PhysicsWorld::SetPose(ColliderHandle handle, const Vector3& position,
                           const Quaternion& rotation) {
  Impl& m = *m_impl;
  Impl::ColliderSlot* c = m.Find(handle);
  btTransform pose;
  if (!c || !ValidPose("PhysicsWorld::SetPose(collider)", position, rotation, pose)) return false;
  // Turns the world pose into one relative to the body; a static collider's pose is in world space
  // already. SetLocalPose then does the rest for both.
  if (c->body != kNone) pose = m.BodyPose(m.bodies[c->body]).inverse() * pose;
  const Pose local = FromBt(pose);
  return SetLocalPose(handle, local.position, local.rotation);
}

Pose PhysicsWorld::GetLocalPose(ColliderHandle handle) const {
  const Impl::ColliderSlot* c = m_impl->Find(handle);
  return c ? FromBt(c->pose) : Pose{};
}

bool PhysicsWorld::SetLocalPose(ColliderHandle handle, const Vector3& position,
                                const Quaternion& rotation) {
  Impl& m = *m_impl;
  Impl::ColliderSlot* c = m.Find(handle);
  btTransform pose;
  if (!c || !ValidPose("PhysicsWorld::SetLocalPose", position, rotation, pose)) return false;
  // Scene glue may set the same pose every frame: only a real change rebuilds a body.
  if (SameTransform(c->pose, pose)) return true;
  c->pose = pose;
  // Static colliders and triggers are moved through their own object, which is cheap. A solid
  // collider on a body is part of its shape and costs a rebuild instead. For a disabled collider
  // just the pose is stored.
  m.PlaceObject(*c);
  if (c->SolidOnBody()) m.RebuildBody(c->body);
  return true;
}

void* PhysicsWorld::GetUserData(ColliderHandle handle) const {
  const Impl::ColliderSlot* c = m_impl->Find(handle);
  return c ? c->userData : nullptr;
}

bool PhysicsWorld::SetUserData(ColliderHandle handle, void* userData) {
  Impl::ColliderSlot* c = m_impl->Find(handle);
  if (!c) return false;
  c->userData = userData;
  return true;
}

// ---- queries ----

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                           RaycastHit& hit, bool hitTriggers) const {
  const float length = glm::length(direction);
  // Written as !(a > b) so that NaN fails as well. An infinite maxDistance is allowed and cut to
  // kMaxRayDistance below.
  if (!Finite(origin) || !Finite(direction) || !(length > 1.0e-12f) || std::isnan(maxDistance) ||
      !(maxDistance > 0.0f)) {
    Log::EngineError(
        "PhysicsWorld::Raycast: ray from ({}, {}, {}) along ({}, {}, {}) over {} is "
        "not a finite ray of positive length",
        origin.x, origin.y, origin.z, direction.x, direction.y, direction.z, maxDistance);
    return false;
  }
  const float distance = std::min(maxDistance, kMaxRayDistance);
  const btVector3 from = ToBt(origin);
  // The direction need not have unit length: along (0, 0, 2) over 10 the factor is 10 / 2 = 5, so
  // the ray ends 10 units away.
  const btVector3 to = ToBt(origin + direction * (distance / length));
  Impl::RayQuery query(*m_impl, hitTriggers);
  m_impl->world.rayTest(from, to, query);
  // On a miss `hit` is left untouched.
  if (query.collider < 0) return false;
  const auto ci = static_cast<uint32_t>(query.collider);
  hit.collider = m_impl->HandleOf(ci);
  // The fraction runs from 0 at the origin to 1 at the end point; 0.25 of a ray of length 10 is a
  // distance of 2.5.
  hit.distance = query.m_closestHitFraction * distance;
  hit.point = FromBt(from.lerp(to, query.m_closestHitFraction));
  hit.normal = FromBt(query.normal.normalized());
  hit.userData = m_impl->colliders[ci].userData;
  return true;
}

}  // namespace engine
