#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

// A sprite drawn on a canvas, optionally filled only in part (progress bars and rings).
//
// Scene / prefab fields, all optional:
//   { "type": "Image", "sprite": "UI/ring", "color": [1, 1, 1, 1], "imageType": "Filled",
//     "fillMethod": "Radial360", "fillAmount": 0.5, "raycastTarget": true, "enabled": true }
class Image : public Graphic {
 public:
  enum class Type : uint8_t { Simple, Sliced, Tiled, Filled };
  enum class FillMethod : uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  // Sprite names (asset paths); empty for none. The override, when set, is what is drawn.
  std::string sprite;
  std::string overrideSprite;
  // Where the override sprite is pinned, (0, 0) bottom left to (1, 1) top right.
  Vector2 overrideSpritePivot{0.5f, 0.5f};
  const std::string& activeSprite() const {
    return overrideSprite.empty() ? sprite : overrideSprite;
  }

  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  float fillAmount() const { return m_fillAmount; }
  // Clamped to [0, 1]; not a number counts as 0.
  void SetFillAmount(float amount);

 private:
  float m_fillAmount = 1.0f;
};

}  // namespace engine
