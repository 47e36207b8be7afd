#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace engine {

class Camera;

// The root of a UI tree. Screen-space canvases cover the window (overlay: drawn last, over
// everything; camera: placed planeDistance in front of worldCamera); world-space canvases sit in
// the scene with their object's transform.
//
// A screen-space canvas with no canvas above it is a root canvas: it spans the screen, in canvas
// units of size screen / scaleFactor (the scale factor comes from a CanvasScaler on the same
// object, 1 without one). A canvas under another one takes its parent's scale and lays out as
// an element of the parent; it keeps its own sortingOrder for drawing and pointer routing
// (higher orders are on top).
//
// Scene / prefab fields, all optional:
//   { "type": "Canvas", "renderMode": "ScreenSpaceOverlay", "worldCamera": {"ref": "cam"},
//     "sortingOrder": 0, "planeDistance": 100 }
class Canvas : public Component {
 public:
  enum class RenderMode : uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  ObjectRef<Camera> worldCamera;
  int sortingOrder = 0;
  float planeDistance = 100.0f;

  bool isScreenSpace() const { return renderMode != RenderMode::WorldSpace; }
  // The camera that sees the canvas for screen <-> canvas conversions: worldCamera for camera
  // and world modes, none for overlays.
  Camera* eventCamera() const {
    return renderMode == RenderMode::ScreenSpaceOverlay ? nullptr : worldCamera;
  }

  // The nearest enabled canvas above this one, or null for a root canvas.
  Canvas* parentCanvas() const;
  bool isRootCanvas() const { return parentCanvas() == nullptr; }
  Canvas* rootCanvas() const;
  // Screen pixels per canvas unit, and the canvas's size in canvas units, as of the last layout.
  float scaleFactor() const { return m_scaleFactor; }
  Vector2 size() const { return m_size; }

  // Enabled canvases in active objects, in the order they were enabled.
  static const std::vector<Canvas*>& ActiveCanvases();

  ~Canvas() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UILayout;

  float m_scaleFactor = 1.0f;
  Vector2 m_size{0.0f, 0.0f};
};

}  // namespace engine
