#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Trackable.h"

namespace engine {

class GameObject;

enum class Space { Self, World };

// Position, rotation and scale of a GameObject relative to its parent, and the object hierarchy
// seen from the transform side (the GameObject owns its children; the transform reads them).
//
// Axes: right = +X, up = +Y, forward = +Z.
// Euler angles are degrees and follow the content editor's convention: a rotation (x, y, z)
// turns about Z first, then about X, then about Y, all about the parent's fixed axes, i.e.
//     rotation = Ry(y) * Rx(x) * Rz(z).
// Angles read back lie in [0, 360); at x = +-90 (gimbal lock) z reads back as 0.
//
// World values are cached: a change marks the transform and its descendants dirty and the world
// matrix is rebuilt on the next read, so reading world positions in hot loops is cheap.
class Transform : public Trackable {
 public:
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return m_gameObject; }
  const std::string& name() const;

  // Local space (relative to the parent).
  const Vector3& localPosition() const { return m_localPosition; }
  void SetLocalPosition(const Vector3& position);
  const Quaternion& localRotation() const { return m_localRotation; }
  void SetLocalRotation(const Quaternion& rotation);
  Vector3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vector3& degrees);
  const Vector3& localScale() const { return m_localScale; }
  void SetLocalScale(const Vector3& scale);
  void SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation);

  // World space.
  Vector3 position() const;
  void SetPosition(const Vector3& position);
  Quaternion rotation() const;
  // The parent's scale is ignored: the local rotation becomes inverse(parent rotation) * rotation.
  void SetRotation(const Quaternion& rotation);
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& degrees);
  void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
  // Product of the local scales up to the root (exact while no parent rotation shears it).
  Vector3 lossyScale() const;
  const Matrix4& localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const;
  // Bumps every time the world matrix is rebuilt after a change of this transform or of an
  // ancestor: comparing it with a stored value tells whether the world pose may have moved.
  uint32_t worldVersion() const;

  Vector3 forward() const;
  Vector3 right() const;
  Vector3 up() const;

  // Self: along / about the object's own axes; World: along / about the world axes.
  void Translate(const Vector3& translation, Space relativeTo = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
  // Turns forward towards the target, keeping up as close to worldUp as possible.
  void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3(0, 1, 0));
  void LookAt(const Transform& target, const Vector3& worldUp = Vector3(0, 1, 0));

  Vector3 TransformPoint(const Vector3& localPoint) const;
  Vector3 InverseTransformPoint(const Vector3& worldPoint) const;
  // Rotation only (scale and position ignored).
  Vector3 TransformDirection(const Vector3& localDirection) const;
  Vector3 InverseTransformDirection(const Vector3& worldDirection) const;
  // Rotation and scale (position ignored).
  Vector3 TransformVector(const Vector3& localVector) const;
  Vector3 InverseTransformVector(const Vector3& worldVector) const;

  // Hierarchy.
  Transform* parent() const;
  Transform* root() const;
  // Moves this object under `parent` (nullptr: a root of the parent-less object's scene), as the
  // last child. worldPositionStays keeps the world pose; otherwise the local values are kept.
  // Refused (logged) when `parent` is this transform or one of its descendants.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  // nullptr when out of range.
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling();
  void SetAsLastSibling();
  // A direct child by name, or a descendant by path ("a/b/c"); the first match at each step.
  Transform* Find(std::string_view nameOrPath) const;
  // True when this transform is `ancestor` or lies below it.
  bool IsChildOf(const Transform& ancestor) const;

  // Quaternion <-> Euler degrees in the convention above.
  static Quaternion Euler(const Vector3& degrees);
  static Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
  static Vector3 ToEulerAngles(const Quaternion& rotation);

 private:
  friend class GameObject;
  friend class Scene;
  explicit Transform(GameObject* owner) : m_gameObject(owner) {}

  void MarkWorldDirty();
  void UpdateWorld() const;
  Transform* FindChild(std::string_view name) const;

  GameObject* m_gameObject;
  Vector3 m_localPosition{0.0f, 0.0f, 0.0f};
  Quaternion m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 m_localScale{1.0f, 1.0f, 1.0f};
  mutable Matrix4 m_localToWorld{1.0f};
  mutable Quaternion m_worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
  mutable uint32_t m_worldVersion = 0;
  // Invariant: a dirty transform has only dirty descendants, so marking can stop early.
  mutable bool m_worldDirty = true;
};

}  // namespace engine
