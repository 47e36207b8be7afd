#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// What texts and images share: a tint and whether pointer hits stop on it.
class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;
};

}  // namespace engine
