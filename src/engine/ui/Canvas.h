#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace engine {

class Camera;

// The root of a UI tree. Screen-space canvases cover the window (overlay: drawn last, over
// everything; camera: placed planeDistance in front of worldCamera); world-space canvases sit in
// the scene with their object's transform.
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
};

}  // namespace engine
