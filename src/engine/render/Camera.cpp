/*
 * Converts points between world, viewport and screen space, builds the view and projection
 * matrices, and keeps the shared list of enabled cameras that main() searches. World to screen
 * goes through both matrices and the perspective divide; the way back inverts no projection but
 * rebuilds the point in camera space from the field of view or orthographic size, then applies the
 * transform. Rays are built on that return path. The setters refuse values that would make the
 * projection degenerate and return false with the old value kept.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/Transform.h"

namespace engine {
namespace {

bool Finite(float v) {
  return std::isfinite(v);
}

}  // namespace

// s_enabled holds plain pointers, so a destroyed camera must not stay in it.
Camera::~Camera() {
  Unlist();
}

Camera* Camera::main() {
  for (Camera* c : s_enabled)
    if (c->m_mainTagged) return c;
  return nullptr;
}

void Camera::SetMainTagged(bool tagged) {
  m_mainTagged = tagged;
}

bool Camera::SetFieldOfView(float degrees) {
  // Both ends are excluded: the half-angle tangent is zero at 0 degrees and unbounded at 180.
  if (!Finite(degrees) || degrees <= 0.0f || degrees >= 180.0f) return false;
  m_fieldOfView = degrees;
  return true;
}

bool Camera::SetClipPlanes(float nearPlane, float farPlane) {
  if (!Finite(nearPlane) || !Finite(farPlane) || nearPlane <= 0.0f || farPlane <= nearPlane)
    return false;
  m_near = nearPlane;
  m_far = farPlane;
  return true;
}

bool Camera::SetOrthographicSize(float halfHeight) {
  if (!Finite(halfHeight) || halfHeight <= 0.0f) return false;
  m_orthographicSize = halfHeight;
  return true;
}

bool Camera::SetPixelSize(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  m_pixelWidth = width;
  m_pixelHeight = height;
  return true;
}

Matrix4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  const Vector3 position = t ? t->position() : Vector3(0.0f);
  const Quaternion rotation = t ? t->rotation() : Quaternion(1, 0, 0, 0);
  // Camera space with +Z forward, then Z flipped for the right-handed -Z-forward convention.
  const Matrix4 cameraToWorld = glm::translate(Matrix4(1.0f), position) * glm::mat4_cast(rotation);
  // The inverse applies first, then the flip: a point 5 units ahead has z = 5 in the object's
  // frame and -5 in view space.
  return glm::scale(Matrix4(1.0f), Vector3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

Matrix4 Camera::projectionMatrix() const {
  if (orthographic) {
    const float h = m_orthographicSize;
    const float w = h * aspect();
    return glm::ortho(-w, w, -h, h, m_near, m_far);
  }
  return glm::perspective(glm::radians(m_fieldOfView), aspect(), m_near, m_far);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Vector4 view = worldToCameraMatrix() * Vector4(world, 1.0f);
  const Vector4 clip = projectionMatrix() * view;
  // A point on the camera plane has no projection; keep it finite.
  float w = clip.w;
  // The sign is kept so a point just behind the plane stays on its side of the divide.
  if (std::abs(w) < 1e-7f) w = w < 0.0f ? -1e-7f : 1e-7f;
  const float x = clip.x / w;
  const float y = clip.y / w;
  // Maps -1..1 to 0..1, so clip centre 0 becomes 0.5; negating view z undoes the flip and gives a
  // positive distance in front of the camera.
  return Vector3(x * 0.5f + 0.5f, y * 0.5f + 0.5f, -view.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
  return Vector3(viewport.x * m_pixelWidth, viewport.y * m_pixelHeight, viewport.z);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
  return Vector3(screen.x / m_pixelWidth, screen.y / m_pixelHeight, screen.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToCameraSpace(float x, float y, float distance) const {
  const float ndcX = x * 2.0f - 1.0f;
  const float ndcY = y * 2.0f - 1.0f;
  // An orthographic view is equally tall at every distance; a perspective one grows with it. With
  // a 60 degree field of view at distance 10, half the height is 10 * tan(30°), about 5.77.
  float halfHeight = m_orthographicSize;
  if (!orthographic) halfHeight = distance * std::tan(glm::radians(m_fieldOfView) * 0.5f);
  return Vector3(ndcX * halfHeight * aspect(), ndcY * halfHeight, distance);
}

Vector3 Camera::CameraToWorld(const Vector3& cameraSpace) const {
  const Transform* t = transform();
  // Without a transform the camera counts as sitting unrotated at the origin, as in
  // worldToCameraMatrix.
  if (!t) return cameraSpace;
  return t->position() + t->rotation() * cameraSpace;
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  return CameraToWorld(ViewportToCameraSpace(viewport.x, viewport.y, viewport.z));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  const Vector3 nearPoint = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, m_near));
  Vector3 direction;
  // Orthographic rays are all parallel to forward. Perspective rays spread out, so the direction
  // comes from two points under the same viewport position, one on each clip plane.
  if (orthographic) {
    const Transform* t = transform();
    direction = t ? t->forward() : Vector3(0, 0, 1);
  } else {
    const Vector3 farPoint = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, m_far));
    direction = glm::normalize(farPoint - nearPoint);
  }
  return Ray{nearPoint, direction};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::OnEnable() {
  // A second entry would outlive Unlist, which erases just one.
  if (m_listed) return;
  m_listed = true;
  s_enabled.push_back(this);
}

void Camera::OnDisable() {
  Unlist();
}

// Order matters (the main camera is the first one enabled), so no swap here; the list is short.
void Camera::Unlist() {
  // The flag also ensures that find succeeds below; erasing the end iterator would be undefined.
  if (!m_listed) return;
  m_listed = false;
  s_enabled.erase(std::find(s_enabled.begin(), s_enabled.end(), this));
}

}  // namespace engine
