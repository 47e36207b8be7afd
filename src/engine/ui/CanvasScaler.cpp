/*
 * Picks the screen pixels per canvas unit from the scale mode and falls back to 1 when the inputs
 * give no usable factor.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace engine {

float CanvasScaler::ScaleFactorFor(const Vector2& screenSize) const {
  float scale = scaleFactor;
  if (uiScaleMode == ScaleMode::ScaleWithScreenSize) {
    if (referenceResolution.x > 0.0f && referenceResolution.y > 0.0f && screenSize.x > 0.0f &&
        screenSize.y > 0.0f) {
      const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
      const float logWidth = std::log2(screenSize.x / referenceResolution.x);
      const float logHeight = std::log2(screenSize.y / referenceResolution.y);
      // Reference 800x600, screen 1600x2400: the logs are 1 and 2, a match of 0.5 gives 1.5, so
      // the scale is about 2.83.
      scale = std::exp2(logWidth + (logHeight - logWidth) * match);
    } else {
      scale = 1.0f;
    }
  }
  // A zero or broken factor would make every conversion divide by nothing.
  return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

}  // namespace engine
