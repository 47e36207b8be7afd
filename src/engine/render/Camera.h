#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Ray.h"
#include "engine/scene/Component.h"

namespace engine {

// A view into the scene from its object's position and rotation (scale is ignored), looking
// along the object's forward (+Z) with +Y up.
//
// Coordinates, as the game uses them:
//   viewport: (0, 0) bottom left to (1, 1) top right; z is the distance in front of the camera
//             along its forward axis, in world units;
//   screen:   pixels, (0, 0) bottom left to (pixelWidth, pixelHeight) top right; z as above.
// The pixel size is the camera's own (the window sets it on every camera it draws).
//
// Camera::main() is the first camera, in enabling order, that is enabled in an active object
// and tagged main; when it goes away the next such camera takes over.
//
// Scene / prefab fields, all optional:
//   { "type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 1000,
//     "orthographic": false, "orthographicSize": 5, "main": true }
class Camera : public Component {
 public:
  ~Camera() override;

  static Camera* main();
  // Enabled cameras of active objects, in enabling order.
  static const std::vector<Camera*>& allCameras() { return s_enabled; }

  bool mainTagged() const { return m_mainTagged; }
  void SetMainTagged(bool tagged);

  // Vertical field of view in degrees, in (0, 180).
  float fieldOfView() const { return m_fieldOfView; }
  bool SetFieldOfView(float degrees);
  float nearClipPlane() const { return m_near; }
  float farClipPlane() const { return m_far; }
  // 0 < near < far.
  bool SetClipPlanes(float nearPlane, float farPlane);
  bool orthographic = false;
  // Half the view's height in world units, above 0.
  float orthographicSize() const { return m_orthographicSize; }
  bool SetOrthographicSize(float halfHeight);

  int pixelWidth() const { return m_pixelWidth; }
  int pixelHeight() const { return m_pixelHeight; }
  // Both above 0.
  bool SetPixelSize(int width, int height);
  float aspect() const { return static_cast<float>(m_pixelWidth) / m_pixelHeight; }

  // View (world to camera, the usual right-handed form looking down -Z) and projection
  // (clip space -1..1 on every axis) matrices, for the backends.
  Matrix4 worldToCameraMatrix() const;
  Matrix4 projectionMatrix() const;

  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  // From the near plane through the point (z ignored).
  Ray ViewportPointToRay(const Vector3& viewport) const;
  Ray ScreenPointToRay(const Vector3& screen) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  // The point `distance` in front of the camera under viewport (x, y), in camera space
  // (+Z forward).
  Vector3 ViewportToCameraSpace(float x, float y, float distance) const;
  Vector3 CameraToWorld(const Vector3& cameraSpace) const;
  void Unlist();

  float m_fieldOfView = 60.0f;
  float m_near = 0.3f;
  float m_far = 1000.0f;
  float m_orthographicSize = 5.0f;
  int m_pixelWidth = 1280;
  int m_pixelHeight = 720;
  bool m_mainTagged = false;
  bool m_listed = false;

  static inline std::vector<Camera*> s_enabled;
};

}  // namespace engine
