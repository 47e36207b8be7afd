/*
 * Keeps the scene's colliders and bodies in step with the physics world and turns the world's
 * events into component hooks. Step pushes moved transforms into the world, advances it and writes
 * the dynamic bodies' poses back; DispatchEvents is a separate call that goes through the events
 * of the last step. m_pairs holds the trigger pairs whose Enter has been handled, sorted by key,
 * and decides which Stay and Exit events still count. Hooks may add or remove colliders, so Exit
 * calls caused inside a hook are queued and sent after the current event.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

// Scale below which a collider would degenerate (an object "hidden" by a zero scale keeps a
// tiny collider instead of an invalid one).
constexpr float kMinScale = 1.0e-4f;
// A dynamic body that moved less than this during a step leaves its transform untouched, so
// that a resting body does not mark its transform (and what follows it) as moved.
constexpr float kPositionSlack = 1.0e-5f;
constexpr float kRotationSlack = 1.0e-6f;

// The index fills the high half and the generation the low half: index 3, generation 2 gives
// 0x0000000300000002. A slot reused under a new generation gets another key, so it is not mistaken
// for the old collider.
uint64_t KeyOf(ColliderHandle h) {
  return (uint64_t{h.index} << 32) | h.generation;
}

std::string PathOf(const GameObject* object) {
  return object ? object->Path() : std::string("?");
}

// Mirroring is dropped, as extents cannot be negative: (-2, 1, 0) becomes (2, 1, 0.0001).
Vector3 ScaleOf(const Transform& t) {
  const Vector3 s = glm::abs(t.lossyScale());
  return Vector3(std::max(s.x, kMinScale), std::max(s.y, kMinScale), std::max(s.z, kMinScale));
}

Matrix4 LocalMatrix(const Transform& t) {
  Matrix4 m = glm::translate(Matrix4(1.0f), t.localPosition());
  m = m * glm::mat4_cast(t.localRotation());
  return glm::scale(m, t.localScale());
}

// Pose of `t` in the unscaled frame of its ancestor `body`, composed from the local values in
// between, so that it does not drift as the body moves.
Pose RelativePose(const Transform& body, const Transform& t) {
  // Walks from `t` up to, but not including, `body`, putting each parent's matrix in front. The
  // body's own scale comes last, because the world's body frame has none: a child at (1, 0, 0)
  // under a body scaled by 2 ends up at (2, 0, 0).
  Matrix4 m(1.0f);
  Quaternion q(1.0f, 0.0f, 0.0f, 0.0f);
  for (const Transform* x = &t; x && x != &body; x = x->parent()) {
    m = LocalMatrix(*x) * m;
    q = x->localRotation() * q;
  }
  m = glm::scale(Matrix4(1.0f), body.lossyScale()) * m;
  return Pose{Vector3(m[3]), glm::normalize(q)};
}

Pose WorldPose(const Transform& t) {
  return Pose{t.position(), t.rotation()};
}

// Compares component by component. The same rotation with all quaternion signs flipped counts as
// different, which costs only an extra transform write.
bool Near(const Pose& a, const Pose& b) {
  const Vector3 d = glm::abs(a.position - b.position);
  if (d.x > kPositionSlack || d.y > kPositionSlack || d.z > kPositionSlack) return false;
  return std::abs(a.rotation.w - b.rotation.w) <= kRotationSlack &&
         std::abs(a.rotation.x - b.rotation.x) <= kRotationSlack &&
         std::abs(a.rotation.y - b.rotation.y) <= kRotationSlack &&
         std::abs(a.rotation.z - b.rotation.z) <= kRotationSlack;
}

}  // namespace

// The system built last becomes the current one.
PhysicsSystem::PhysicsSystem(const Vector3& gravity) : m_world(gravity) {
  s_instance = this;
}

// With m_system null, a later RemoveCollider or RemoveBody on a survivor returns at once and never
// uses a handle of the dead world.
PhysicsSystem::~PhysicsSystem() {
  // Components that outlive the system simply leave physics; nothing is called.
  for (Collider* c : m_colliders) {
    c->m_system = nullptr;
    c->m_handle = {};
    c->m_body = nullptr;
  }
  for (Rigidbody* b : m_bodies) {
    b->m_system = nullptr;
    b->m_handle = {};
  }
  // A system created later may have taken over as the current one and must stay so.
  if (s_instance == this) s_instance = nullptr;
}

// ---- colliders ------------------------------------------------------------------------------

Collider* PhysicsSystem::ColliderOf(ColliderHandle handle) const {
  // Events can name a collider that a hook has removed since the step; its handle is no longer
  // valid and gives null.
  if (handle.IsNull() || !m_world.IsValid(handle)) return nullptr;
  return static_cast<Collider*>(m_world.GetUserData(handle));
}

Rigidbody* PhysicsSystem::FindBody(const Collider& collider) const {
  for (const GameObject* o = collider.gameObject(); o; o = o->parent()) {
    Rigidbody* body = o->GetComponent<Rigidbody>();
    // A body that is not in this world is passed over and the search goes on upwards, so a
    // collider falls to the next ancestor body that is.
    if (body && body->m_system == this) return body;
  }
  return nullptr;
}

// Writes to the collider only once the world has accepted it, and leaves m_colliders to the
// callers: AddCollider appends, while RebuildCollider keeps the existing entry.
bool PhysicsSystem::CreateWorldCollider(Collider& c) {
  const Transform& t = *c.transform();
  const Vector3 scale = ScaleOf(t);
  ColliderDesc desc;
  c.DescribeShape(desc, scale);
  // The centre is scaled like the shape: (0, 1, 0) at scale (1, 2, 1) becomes (0, 2, 0).
  desc.center = c.m_center * scale;
  desc.isTrigger = c.m_isTrigger;
  desc.userData = &c;
  Rigidbody* body = FindBody(c);
  if (body) {
    desc.body = body->m_handle;
    if (body->gameObject() != c.gameObject()) desc.pose = RelativePose(*body->transform(), t);
  } else {
    desc.pose = WorldPose(t);
  }
  const ColliderHandle handle = m_world.CreateCollider(desc);
  if (handle.IsNull()) {
    Log::EngineError("PhysicsSystem: the collider of object '{}' could not be created (see above)",
                     PathOf(c.gameObject()));
    return false;
  }
  c.m_handle = handle;
  c.m_body = body;
  c.m_scale = scale;
  c.m_poseVersion = t.worldVersion();
  c.m_system = this;
  return true;
}

void PhysicsSystem::AddCollider(Collider& c) {
  if (c.m_system) return;
  if (CreateWorldCollider(c)) m_colliders.push_back(&c);
}

void PhysicsSystem::RemoveCollider(Collider& c, bool notify) {
  if (c.m_system != this) return;
  // Pairs end while the collider is still in the world, so Exit hooks can still read its handle
  // and body. Without `notify` they are dropped with no calls.
  EndPairsOf(c, notify);
  // An Exit handler may have taken it out already.
  if (c.m_system != this) return;
  m_world.RemoveCollider(c.m_handle);
  m_colliders.erase(std::find(m_colliders.begin(), m_colliders.end(), &c));
  c.m_handle = {};
  c.m_body = nullptr;
  c.m_system = nullptr;
}

void PhysicsSystem::RebuildCollider(Collider& c) {
  if (c.m_system != this) return;
  EndPairsOf(c, true);
  if (c.m_system != this) return;
  m_world.RemoveCollider(c.m_handle);
  c.m_handle = {};
  // On failure the old world collider is already gone, so the component has to leave the list and
  // count as out of the world.
  if (!CreateWorldCollider(c)) {
    m_colliders.erase(std::find(m_colliders.begin(), m_colliders.end(), &c));
    c.m_body = nullptr;
    c.m_system = nullptr;
  }
}

void PhysicsSystem::ChangeTrigger(Collider& c) {
  if (c.m_system != this) return;
  // The pairs were formed with the old trigger setting, so they end before it changes in the
  // world; the next step finds new ones.
  EndPairsOf(c, true);
  if (c.m_system != this) return;
  m_world.SetTrigger(c.m_handle, c.m_isTrigger);
}

void PhysicsSystem::Attach(Collider& c, Rigidbody* body) {
  const Transform& t = *c.transform();
  // The body is set first, because the local pose that follows is relative to it. Without a body,
  // the local pose is the world pose.
  m_world.SetBody(c.m_handle, body ? body->m_handle : BodyHandle{});
  Pose pose;
  if (!body)
    pose = WorldPose(t);
  else if (body->gameObject() != c.gameObject())
    pose = RelativePose(*body->transform(), t);
  m_world.SetLocalPose(c.m_handle, pose.position, pose.rotation);
  c.m_body = body;
  c.m_poseVersion = t.worldVersion();
}

// ---- bodies ---------------------------------------------------------------------------------

void PhysicsSystem::AddBody(Rigidbody& b) {
  if (b.m_system) return;
  const Transform& t = *b.transform();
  BodyDesc desc = b.m_desc;
  desc.pose = WorldPose(t);
  desc.userData = &b;
  const BodyHandle handle = m_world.CreateBody(desc);
  if (handle.IsNull()) {
    Log::EngineError("PhysicsSystem: the rigid body of object '{}' could not be created",
                     PathOf(b.gameObject()));
    return;
  }
  b.m_handle = handle;
  // FindBody ignores a body until m_system is set, so this must come before the loop below that
  // hands colliders over.
  b.m_system = this;
  b.m_poseVersion = t.worldVersion();
  b.m_syncedPose = desc.pose;
  // Restores the velocities that RemoveBody saved, so a dynamic body taken out and put back keeps
  // its motion.
  if (!desc.isKinematic) {
    m_world.SetLinearVelocity(handle, b.m_velocity);
    m_world.SetAngularVelocity(handle, b.m_angularVelocity);
  }
  m_bodies.push_back(&b);
  // Colliders already in the world below it now move with it.
  for (Collider* c : m_colliders)
    if (c->m_body != &b && FindBody(*c) == &b) Attach(*c, &b);
}

void PhysicsSystem::RemoveBody(Rigidbody& b) {
  if (b.m_system != this) return;
  // Read before the world body goes, while the handle is still valid.
  b.m_velocity = m_world.GetLinearVelocity(b.m_handle);
  b.m_angularVelocity = m_world.GetAngularVelocity(b.m_handle);
  m_scratch.clear();
  for (Collider* c : m_colliders)
    if (c->m_body == &b) m_scratch.push_back(c);
  // The world leaves the colliders behind as static ones where they are.
  m_world.RemoveBody(b.m_handle);
  m_bodies.erase(std::find(m_bodies.begin(), m_bodies.end(), &b));
  b.m_handle = {};
  b.m_system = nullptr;
  // By now m_system is cleared, so FindBody no longer returns this body and each collider goes to
  // the next body up, or becomes static.
  for (Collider* c : m_scratch) {
    c->m_body = nullptr;
    Attach(*c, FindBody(*c));
  }
  m_scratch.clear();
}

// ---- stepping -------------------------------------------------------------------------------

void PhysicsSystem::Step(float fixedDeltaTime) {
  // Pushing first lets transform changes made since the last step take part in this one; pulling
  // last shows its result to the scene.
  PushTransforms();
  m_world.Step(fixedDeltaTime);
  PullBodies();
}

void PhysicsSystem::PushTransforms() {
  for (Rigidbody* b : m_bodies) {
    const Transform& t = *b->transform();
    const uint32_t version = t.worldVersion();
    // PullBodies stores the version after its own writes, so a body moved only by physics is not
    // pushed back into the world here.
    if (version == b->m_poseVersion) continue;
    b->m_poseVersion = version;
    b->m_syncedPose = WorldPose(t);
    m_world.SetPose(b->m_handle, b->m_syncedPose.position, b->m_syncedPose.rotation);
  }
  m_rebuild.clear();
  for (Collider* c : m_colliders) {
    const Transform& t = *c->transform();
    const uint32_t version = t.worldVersion();
    if (version == c->m_poseVersion) continue;
    c->m_poseVersion = version;
    if (ScaleOf(t) != c->m_scale) {
      m_rebuild.push_back(c);  // rebuilt below: rebuilding may call hooks
      continue;
    }
    // A collider on its body's own object needs no push unless its scale changed: it has no offset
    // of its own and moves with the body.
    if (!c->m_body) {
      m_world.SetPose(c->m_handle, t.position(), t.rotation());
    } else if (c->m_body->gameObject() != c->gameObject()) {
      const Pose pose = RelativePose(*c->m_body->transform(), t);
      m_world.SetLocalPose(c->m_handle, pose.position, pose.rotation);
    }
  }
  // Exit hooks run in here and may take a listed collider out of the world; RebuildCollider then
  // returns without doing anything.
  for (size_t i = 0; i < m_rebuild.size(); ++i) RebuildCollider(*m_rebuild[i]);
  m_rebuild.clear();
}

void PhysicsSystem::PullBodies() {
  for (Rigidbody* b : m_bodies) {
    // Kinematic bodies are driven by their transforms, so nothing is read back.
    if (b->m_desc.isKinematic) continue;
    const Pose pose = m_world.GetPose(b->m_handle);
    // Compares with the last synced pose, not that of the previous step, so slow motion adds up.
    // At 0.000004 a step along an axis, two steps are skipped and the third, at 0.000012, is
    // written.
    if (Near(pose, b->m_syncedPose)) continue;
    Transform& t = *b->transform();
    t.SetPositionAndRotation(pose.position, pose.rotation);
    b->m_syncedPose = pose;
    b->m_poseVersion = t.worldVersion();
  }
}

// ---- events ---------------------------------------------------------------------------------

size_t PhysicsSystem::FindPair(uint64_t triggerKey, uint64_t otherKey) const {
  // A binary search, which relies on m_pairs staying sorted by (triggerKey, otherKey). The list's
  // size is returned when the pair is absent.
  auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), std::make_pair(triggerKey, otherKey),
                             [](const Pair& p, const std::pair<uint64_t, uint64_t>& k) {
                               return std::make_pair(p.triggerKey, p.otherKey) < k;
                             });
  if (it != m_pairs.end() && it->triggerKey == triggerKey && it->otherKey == otherKey)
    return static_cast<size_t>(it - m_pairs.begin());
  return m_pairs.size();
}

void PhysicsSystem::DispatchEvents() {
  // While the depth is above zero, EndPairsOf only queues its Exit calls. They go out after each
  // event, so they arrive before the next one is handled.
  ++m_dispatchDepth;
  // The world keeps these lists unchanged until its next step, whatever the hooks do.
  for (const TriggerEvent& e : m_world.TriggerEvents()) {
    HandleTrigger(e);
    FlushExits();
  }
  for (const CollisionEvent& e : m_world.CollisionEvents()) {
    HandleCollision(e);
    FlushExits();
  }
  --m_dispatchDepth;
}

void PhysicsSystem::HandleTrigger(const TriggerEvent& e) {
  const uint64_t triggerKey = KeyOf(e.trigger);
  const uint64_t otherKey = KeyOf(e.other);
  const size_t index = FindPair(triggerKey, otherKey);
  switch (e.phase) {
    case ContactPhase::Enter: {
      // Already known, so its Enter has been handled.
      if (index != m_pairs.size()) return;
      Collider* trigger = ColliderOf(e.trigger);
      Collider* other = ColliderOf(e.other);
      // A side that left the world since the step ended its pairs already.
      if (!trigger || !other) return;
      // The body objects are noted now, so that Exit reaches the same objects as Enter even if a
      // body has left in between. They stay null when the body sits on the collider's own object,
      // which would otherwise be called twice.
      Pair pair{triggerKey, otherKey, trigger, other, nullptr, nullptr};
      if (Rigidbody* b = trigger->m_body; b && b->gameObject() != trigger->gameObject())
        pair.triggerBodyObject = b->gameObject();
      if (Rigidbody* b = other->m_body; b && b->gameObject() != other->gameObject())
        pair.otherBodyObject = b->gameObject();
      auto at =
          std::upper_bound(m_pairs.begin(), m_pairs.end(), pair, [](const Pair& a, const Pair& b) {
            return std::make_pair(a.triggerKey, a.otherKey) <
                   std::make_pair(b.triggerKey, b.otherKey);
          });
      // Stored before the hooks run, so that a hook which disables either collider finds the pair
      // and queues its Exit.
      m_pairs.insert(at, pair);
      Deliver(Hook::Enter, pair);
      return;
    }
    case ContactPhase::Stay: {
      // The pair was ended early, for instance by a hook during this dispatch, so its remaining
      // events are ignored.
      if (index == m_pairs.size()) return;
      // A copy, because hooks may insert into or erase from m_pairs.
      const Pair pair = m_pairs[index];
      Deliver(Hook::Stay, pair);
      return;
    }
    case ContactPhase::Exit: {
      if (index == m_pairs.size()) return;
      const Pair pair = m_pairs[index];
      // Erased before the hooks run; otherwise a hook that disables one of the colliders would end
      // the pair again and cause a second Exit.
      m_pairs.erase(m_pairs.begin() + static_cast<std::ptrdiff_t>(index));
      Deliver(Hook::Exit, pair);
      return;
    }
  }
}

void PhysicsSystem::HandleCollision(const CollisionEvent& e) {
  // Collisions have only an Enter hook, so no pair list is kept for them.
  if (e.phase != ContactPhase::Enter) return;
  Collider* a = ColliderOf(e.a);
  Collider* b = ColliderOf(e.b);
  if (!a || !b) return;
  CallCollision(*a, *b);
  CallCollision(*b, *a);
}

void PhysicsSystem::EndPairsOf(const Collider& collider, bool notify) {
  for (size_t i = 0; i < m_pairs.size();) {
    if (m_pairs[i].trigger != &collider && m_pairs[i].other != &collider) {
      ++i;
      continue;
    }
    if (notify) m_exitQueue.push_back(m_pairs[i]);
    // The next pair moves into slot i, so i does not advance here.
    m_pairs.erase(m_pairs.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Inside a hook the calls wait until the current event has reached both sides.
  if (m_dispatchDepth == 0) FlushExits();
}

void PhysicsSystem::FlushExits() {
  // A nested call returns at once; the loop already running picks up whatever was added to the
  // queue.
  if (m_flushing) return;
  m_flushing = true;
  ++m_dispatchDepth;
  // Index loop: Exit hooks may end more pairs, which join the queue.
  for (size_t i = 0; i < m_exitQueue.size(); ++i) {
    // Copied, because a hook may grow the queue and move its storage.
    const Pair pair = m_exitQueue[i];
    Deliver(Hook::Exit, pair);
  }
  m_exitQueue.clear();
  --m_dispatchDepth;
  m_flushing = false;
}

void PhysicsSystem::Deliver(Hook hook, const Pair& pair) {
  // Only the calls are switched off: the callers go on updating m_pairs, so the list still follows
  // the world.
  if (!m_dispatchEnabled) return;
  CallTrigger(pair.trigger->gameObject(), hook, pair.other);
  if (pair.triggerBodyObject) CallTrigger(pair.triggerBodyObject, hook, pair.other);
  CallTrigger(pair.other->gameObject(), hook, pair.trigger);
  if (pair.otherBodyObject) CallTrigger(pair.otherBodyObject, hook, pair.trigger);
}

void PhysicsSystem::CallTrigger(GameObject* object, Hook hook, Collider* other) {
  // Components added by a hook wait for the next event.
  const int count = object->componentCount();
  for (int i = 0; i < count; ++i) {
    Component* c = object->GetComponentAt(i);
    // An earlier hook in this loop may have destroyed the component or shortened the list.
    if (!c || c->IsDestroyed()) continue;
    switch (hook) {
      case Hook::Enter:
        c->OnTriggerEnter(other);
        break;
      case Hook::Stay:
        c->OnTriggerStay(other);
        break;
      case Hook::Exit:
        c->OnTriggerExit(other);
        break;
    }
  }
}

void PhysicsSystem::CallCollision(Collider& self, Collider& other) {
  if (!m_dispatchEnabled) return;
  const Collision collision{&other, other.m_body, other.gameObject()};
  // The body's object is added only when it differs from the collider's own, so no component hears
  // of the same contact twice.
  GameObject* objects[2] = {self.gameObject(), nullptr};
  if (self.m_body && self.m_body->gameObject() != self.gameObject())
    objects[1] = self.m_body->gameObject();
  for (GameObject* object : objects) {
    if (!object) continue;
    const int count = object->componentCount();
    for (int i = 0; i < count; ++i) {
      Component* c = object->GetComponentAt(i);
      if (c && !c->IsDestroyed()) c->OnCollisionEnter(collision);
    }
  }
}

// ---- queries --------------------------------------------------------------------------------

Collider* PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                 RaycastHit* hit, bool hitTriggers) const {
  // Filled locally, so the caller's `hit` is left untouched on a miss.
  RaycastHit found;
  if (!m_world.Raycast(origin, direction, maxDistance, found, hitTriggers)) return nullptr;
  if (hit) *hit = found;
  return ColliderOf(found.collider);
}

}  // namespace engine
