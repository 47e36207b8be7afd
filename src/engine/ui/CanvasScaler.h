#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// How a root canvas maps canvas units to screen pixels. ConstantPixelSize uses scaleFactor as
// given; ScaleWithScreenSize lays the canvas out for referenceResolution and scales it to the
// screen, matching the width (matchWidthOrHeight 0), the height (1) or a blend between them in
// logarithmic space, so that a 0.5 match on a screen twice as wide and as high as the
// reference scales by 2, and one twice as wide only by sqrt(2).
//
// Scene / prefab fields, all optional:
//   { "type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
//     "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5, "scaleFactor": 1 }
class CanvasScaler : public Component {
 public:
  enum class ScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1.0f;
  Vector2 referenceResolution{800.0f, 600.0f};
  float matchWidthOrHeight = 0.0f;

  // Screen pixels per canvas unit on a screen of `screenSize` pixels; always above 0.
  float ScaleFactorFor(const Vector2& screenSize) const;
};

}  // namespace engine
