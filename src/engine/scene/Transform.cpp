/*
 * Keeps an object's pose relative to its parent and derives the world pose from it on demand.
 * Local setters store their values and call MarkWorldDirty, which flags the subtree; world getters
 * call UpdateWorld, which refreshes the ancestors first and then this transform's cached matrix
 * and rotation. World setters convert their input through the parent's world values and end in the
 * same local fields. Hierarchy calls follow the owning GameObject's parent and child links, and
 * SetParent also moves ownership and can recompute the local pose.
 */
#include "engine/scene/Transform.h"

#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

constexpr float kEpsilon = 1e-6f;

float NormalizeDegrees(float degrees) {
  // fmod keeps the sign of its input: -90 stays -90 and the next line turns it into 270.
  float d = std::fmod(degrees, 360.0f);
  if (d < 0.0f) d += 360.0f;
  // A tiny negative such as -1e-9 rounds to exactly 360 after the addition; this brings it back to
  // 0 and keeps the range half-open.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

Matrix4 ComposeTrs(const Vector3& t, const Quaternion& r, const Vector3& s) {
  Matrix4 m = glm::mat4_cast(r);
  // Scaling the columns of the rotation gives T * R * S: a point is scaled first, then rotated,
  // then moved.
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = glm::vec4(t, 1.0f);
  return m;
}

float SafeDivide(float a, float b, float fallback) {
  return std::fabs(b) > kEpsilon ? a / b : fallback;
}

}  // namespace

const std::string& Transform::name() const {
  return m_gameObject->name();
}

// ---- Euler convention: rotation = Ry(y) * Rx(x) * Rz(z) -------------------------------------

Quaternion Transform::Euler(const Vector3& degrees) {
  const Quaternion qx = glm::angleAxis(glm::radians(degrees.x), Vector3(1, 0, 0));
  const Quaternion qy = glm::angleAxis(glm::radians(degrees.y), Vector3(0, 1, 0));
  const Quaternion qz = glm::angleAxis(glm::radians(degrees.z), Vector3(0, 0, 1));
  return qy * qx * qz;
}

Vector3 Transform::ToEulerAngles(const Quaternion& rotation) {
  // With R = Ry * Rx * Rz (rows r, columns c): R[1][2] = -sin x, R[0][2] = sin y cos x,
  // R[2][2] = cos y cos x, R[1][0] = sin z cos x, R[1][1] = cos z cos x. glm indexes [c][r].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  // Rounding can push the element slightly past 1, where asin would return NaN.
  const float sinX = glm::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y;
  float z;
  // Within about a quarter degree of x = +-90 both atan2 calls below would work on arguments near
  // zero. Euler(90, 50, 20) takes the other branch and reads back as about (90, 30, 0), the same
  // rotation; for x = -90 the angles add up, giving about (270, 70, 0).
  if (std::fabs(sinX) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: only y -/+ z is defined; put it all into y.
    y = std::atan2(sinX * m[1][0], m[0][0]);
    z = 0.0f;
  }
  return Vector3(NormalizeDegrees(glm::degrees(x)), NormalizeDegrees(glm::degrees(y)),
                 NormalizeDegrees(glm::degrees(z)));
}

// ---- world cache ----------------------------------------------------------------------------

void Transform::MarkWorldDirty() {
  // Several setter calls between two reads therefore walk the subtree only once.
  if (m_worldDirty) return;
  m_worldDirty = true;
  for (const auto& child : m_gameObject->m_children) child->m_transform.MarkWorldDirty();
}

void Transform::UpdateWorld() const {
  if (!m_worldDirty) return;
  const Matrix4 local = ComposeTrs(m_localPosition, m_localRotation, m_localScale);
  if (const GameObject* p = m_gameObject->m_parent) {
    const Transform& pt = p->m_transform;
    // The parent has to be current before its matrix is used. The recursion stops at the first
    // clean ancestor, and this transform turns clean only after those above it, which keeps the
    // dirty-flag invariant.
    pt.UpdateWorld();
    m_localToWorld = pt.m_localToWorld * local;
    // Composed from rotations alone, because the matrix columns also carry scale and could not be
    // read back as a plain rotation.
    m_worldRotation = pt.m_worldRotation * m_localRotation;
  } else {
    m_localToWorld = local;
    m_worldRotation = m_localRotation;
  }
  m_worldDirty = false;
  ++m_worldVersion;
}

uint32_t Transform::worldVersion() const {
  // Without this a pending change would not be counted yet. Three setter calls followed by one
  // read raise the version by one, not three.
  UpdateWorld();
  return m_worldVersion;
}

const Matrix4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return m_localToWorld;
}

Matrix4 Transform::worldToLocalMatrix() const {
  // Computed anew on each call, so keep the result when converting many points. It needs non-zero
  // scales all the way up, since a flattened axis has no inverse.
  return glm::affineInverse(localToWorldMatrix());
}

// ---- local ----------------------------------------------------------------------------------

void Transform::SetLocalPosition(const Vector3& position) {
  m_localPosition = position;
  MarkWorldDirty();
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
  // ComposeTrs and the world rotation product expect unit quaternions, so the length is corrected
  // on the way in.
  m_localRotation = glm::normalize(rotation);
  MarkWorldDirty();
}

Vector3 Transform::localEulerAngles() const {
  return ToEulerAngles(m_localRotation);
}

void Transform::SetLocalEulerAngles(const Vector3& degrees) {
  SetLocalRotation(Euler(degrees));
}

void Transform::SetLocalScale(const Vector3& scale) {
  m_localScale = scale;
  MarkWorldDirty();
}

void Transform::SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  m_localPosition = position;
  m_localRotation = glm::normalize(rotation);
  MarkWorldDirty();
}

// ---- world ----------------------------------------------------------------------------------

Vector3 Transform::position() const {
  UpdateWorld();
  return Vector3(m_localToWorld[3]);
}

void Transform::SetPosition(const Vector3& position) {
  // The inverse parent matrix also undoes the parent's scale: under an unrotated parent at x = 10
  // with scale 2, world x = 14 becomes local x = 2.
  if (const Transform* p = parent())
    m_localPosition = Vector3(p->worldToLocalMatrix() * glm::vec4(position, 1.0f));
  else
    m_localPosition = position;
  MarkWorldDirty();
}

Quaternion Transform::rotation() const {
  UpdateWorld();
  return m_worldRotation;
}

void Transform::SetRotation(const Quaternion& rotation) {
  if (const Transform* p = parent())
    m_localRotation = glm::normalize(glm::inverse(p->rotation()) * rotation);
  else
    m_localRotation = glm::normalize(rotation);
  MarkWorldDirty();
}

Vector3 Transform::eulerAngles() const {
  return ToEulerAngles(rotation());
}

void Transform::SetEulerAngles(const Vector3& degrees) {
  SetRotation(Euler(degrees));
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  // Either order gives the same result, as both conversions depend on the parent only. The second
  // call finds the transform already dirty and does not walk the subtree again.
  SetPosition(position);
  SetRotation(rotation);
}

Vector3 Transform::lossyScale() const {
  Vector3 s = m_localScale;
  // Reads the local scales directly, so the result is right even while the cache is dirty.
  for (const GameObject* p = m_gameObject->m_parent; p; p = p->m_parent)
    s *= p->m_transform.m_localScale;
  return s;
}

Vector3 Transform::forward() const {
  return rotation() * Vector3(0, 0, 1);
}
Vector3 Transform::right() const {
  return rotation() * Vector3(1, 0, 0);
}
Vector3 Transform::up() const {
  return rotation() * Vector3(0, 1, 0);
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
  // TransformDirection leaves scale out: moving an object of scale 2 by one unit along its own
  // axis still covers one world unit.
  const Vector3 delta = relativeTo == Space::Self ? TransformDirection(translation) : translation;
  SetPosition(position() + delta);
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
  const Quaternion q = Euler(eulerDegrees);
  // The side of the product picks the axes: q on the right turns about the object's own axes, q on
  // the left about the world's.
  if (relativeTo == Space::Self)
    SetLocalRotation(m_localRotation * q);
  else
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
  const Vector3 toTarget = worldTarget - position();
  // A target at the object's own position gives no direction, so the rotation stays as it is.
  if (glm::length(toTarget) < kEpsilon) return;
  const Vector3 f = glm::normalize(toTarget);
  Vector3 r = glm::cross(worldUp, f);
  // Looking straight up with the default worldUp gives r = (-1, 0, 0) and u = (0, 0, 1). The 0.9
  // test keeps the substitute axis away from f, so the new cross product cannot vanish too.
  if (glm::length(r) < kEpsilon) {
    // Looking along worldUp: any right vector will do; take one that keeps the result stable.
    r = glm::cross(std::fabs(f.z) < 0.9f ? Vector3(0, 0, 1) : Vector3(1, 0, 0), f);
  }
  r = glm::normalize(r);
  // f and r are perpendicular unit vectors, so u needs no normalizing. As matrix columns r, u and
  // f are the images of X, Y and Z, which makes forward() return f.
  const Vector3 u = glm::cross(f, r);
  SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
  LookAt(target.position(), worldUp);
}

Vector3 Transform::TransformPoint(const Vector3& localPoint) const {
  return Vector3(localToWorldMatrix() * glm::vec4(localPoint, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& worldPoint) const {
  return Vector3(worldToLocalMatrix() * glm::vec4(worldPoint, 1.0f));
}

Vector3 Transform::TransformDirection(const Vector3& localDirection) const {
  return rotation() * localDirection;
}

Vector3 Transform::InverseTransformDirection(const Vector3& worldDirection) const {
  return glm::inverse(rotation()) * worldDirection;
}

Vector3 Transform::TransformVector(const Vector3& localVector) const {
  return glm::mat3(localToWorldMatrix()) * localVector;
}

Vector3 Transform::InverseTransformVector(const Vector3& worldVector) const {
  return glm::mat3(worldToLocalMatrix()) * worldVector;
}

// ---- hierarchy ------------------------------------------------------------------------------

Transform* Transform::parent() const {
  GameObject* p = m_gameObject->m_parent;
  return p ? &p->m_transform : nullptr;
}

Transform* Transform::root() const {
  const GameObject* o = m_gameObject;
  while (o->m_parent) o = o->m_parent;
  return const_cast<Transform*>(&o->m_transform);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const GameObject* o = m_gameObject; o; o = o->m_parent)
    if (&o->m_transform == &ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* self = m_gameObject;
  GameObject* target = newParent ? newParent->m_gameObject : nullptr;
  if (target == self->m_parent) return;
  // Parents own their children, so such a move would make an object own itself through the chain.
  // IsChildOf also returns true for the transform itself, which covers parenting to self.
  if (newParent && newParent->IsChildOf(*this)) {
    Log::EngineError("Transform.SetParent: '{}' cannot become a child of its own descendant '{}'",
                     self->name(), target->name());
    return;
  }
  Scene* oldScene = self->m_scene;
  Scene* newScene = target ? target->m_scene : oldScene;
  if (!oldScene || !newScene) {
    Log::EngineError("Transform.SetParent: '{}' is not in a scene", self->name());
    return;
  }

  // The world pose must be read before detaching, while the old parent link still defines it.
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 worldScale = lossyScale();

  // From here until the append below, this unique_ptr is what keeps the object, and with it this
  // transform, alive.
  std::unique_ptr<GameObject> owned =
      self->m_parent ? self->m_parent->DetachChild(self) : oldScene->DetachRoot(self);
  if (!owned) {
    Log::EngineError("Transform.SetParent: '{}' is not owned by its parent or scene", self->name());
    return;
  }
  if (target)
    target->AppendChild(std::move(owned));
  else
    newScene->AppendRoot(std::move(owned));
  if (newScene != oldScene) {
    self->SetSceneRecursive(newScene);
    // The call at the end marks only the new scene, so the one left behind is marked here.
    oldScene->MarkListsDirty();
  }

  if (worldPositionStays) {
    if (newParent) {
      m_localPosition = Vector3(newParent->worldToLocalMatrix() * glm::vec4(worldPos, 1.0f));
      m_localRotation = glm::normalize(glm::inverse(newParent->rotation()) * worldRot);
      const Vector3 ps = newParent->lossyScale();
      // World scale 6 under a parent scale of 2 becomes local 3. On an axis where the parent's
      // scale is near zero the previous local value is kept.
      m_localScale = Vector3(SafeDivide(worldScale.x, ps.x, m_localScale.x),
                             SafeDivide(worldScale.y, ps.y, m_localScale.y),
                             SafeDivide(worldScale.z, ps.z, m_localScale.z));
    } else {
      m_localPosition = worldPos;
      m_localRotation = worldRot;
      m_localScale = worldScale;
    }
  }
  // The moved subtree may be clean under a dirty new parent: restore the invariant.
  m_worldDirty = false;
  // With the flag cleared the call cannot return at once: it marks this transform and goes down to
  // any descendants that are still clean.
  MarkWorldDirty();
  // A root has no parent that could switch it off, hence true.
  self->PropagateActive(target ? target->m_activeInHierarchy : true);
  newScene->MarkListsDirty();
}

int Transform::childCount() const {
  return m_gameObject->childCount();
}

Transform* Transform::GetChild(int index) const {
  GameObject* child = m_gameObject->GetChild(index);
  return child ? &child->m_transform : nullptr;
}

int Transform::GetSiblingIndex() const {
  const GameObject* p = m_gameObject->m_parent;
  if (p) return p->IndexOfChild(m_gameObject);
  return m_gameObject->m_scene ? m_gameObject->m_scene->IndexOfRoot(m_gameObject) : 0;
}

void Transform::SetSiblingIndex(int index) {
  GameObject* p = m_gameObject->m_parent;
  std::vector<std::unique_ptr<GameObject>>* list =
      p ? &p->m_children : (m_gameObject->m_scene ? &m_gameObject->m_scene->m_roots : nullptr);
  if (!list || list->empty()) return;
  const int from = GetSiblingIndex();
  // A negative index means the lookup did not find the object, and it must not be used to index
  // the list.
  if (from < 0) return;
  const int last = static_cast<int>(list->size()) - 1;
  const int to = index < 0 ? 0 : (index > last ? last : index);
  if (from == to) return;
  std::unique_ptr<GameObject> moving = std::move((*list)[from]);
  // The slot is already empty, so erase does not destroy the object. Inserting into the shortened
  // list makes `to` the final position: moving A to 2 in A, B, C, D gives B, C, A, D.
  list->erase(list->begin() + from);
  list->insert(list->begin() + to, std::move(moving));
  if (m_gameObject->m_scene) m_gameObject->m_scene->MarkListsDirty();
}

void Transform::SetAsFirstSibling() {
  SetSiblingIndex(0);
}

void Transform::SetAsLastSibling() {
  // Relies on SetSiblingIndex clamping the value to the last position.
  SetSiblingIndex(1 << 30);
}

Transform* Transform::FindChild(std::string_view name) const {
  for (const auto& child : m_gameObject->m_children)
    if (child->name() == name) return &child->m_transform;
  return nullptr;
}

Transform* Transform::Find(std::string_view nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  const Transform* at = this;
  size_t start = 0;
  while (at) {
    const size_t slash = nameOrPath.find('/', start);
    // On the last part slash is npos, and substr cuts the oversized length to the rest of the
    // string. "a/b" yields "a", then "b"; "a//b" looks for a child with an empty name in between.
    const std::string_view part = nameOrPath.substr(start, slash - start);
    at = at->FindChild(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(at);
}

}  // namespace engine
