#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// A flat picture in the world: the sprite is an art asset path drawn whole, `size` its extent
// in texels (a whole-texture sprite takes the picture's size), `pivot` the point of the picture
// that sits on the object's position, (0, 0) bottom left to (1, 1) top right.
//
// Scene / prefab fields, all optional:
//   { "type": "SpriteRenderer", "sprite": "Assets/artres/UI/hand.png", "color": [1, 1, 1, 1],
//     "pivot": [0.5, 0.5], "enabled": true }
class SpriteRenderer : public Component {
 public:
  std::string sprite;
  Vector2 size{0.0f, 0.0f};
  Vector2 pivot{0.5f, 0.5f};
  Color color;
};

}  // namespace engine
