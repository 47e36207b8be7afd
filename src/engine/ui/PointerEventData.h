#pragma once

#include "engine/core/Math.h"

namespace engine {

class GameObject;

// What a pointer event tells its handler. Positions are screen pixels, (0, 0) at the lower
// left; canvasPosition is the same point in canvas units of the canvas that holds the handler
// (screen position / scaleFactor).
struct PointerEventData {
  Vector2 position{0.0f, 0.0f};
  Vector2 delta{0.0f, 0.0f};          // since the previous event of this press
  Vector2 pressPosition{0.0f, 0.0f};  // where the press started
  Vector2 canvasPosition{0.0f, 0.0f};
  float scaleFactor = 1.0f;
  bool dragging = false;
  // The graphic's object the press hit (may be a child of the handler's object).
  GameObject* pointerPressRaycast = nullptr;
};

}  // namespace engine
