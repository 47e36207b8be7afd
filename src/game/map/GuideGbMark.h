#pragma once

#include "engine/scene/Component.h"

namespace game {

// Kinds of scene objects the guide graphs point at.
enum class MarkType : int { None = 0, Ceo = 1, BelazyStaff = 2, NeedCoffeeStaff = 3 };

// Names a scene object for the guide graphs. Scene component "GuideGbMark": { "markType": 1 } (the
// file's "type" key names the component type, so the field is read as "markType").
class GuideGbMark : public engine::Component {
 public:
  MarkType type = MarkType::None;
};

}  // namespace game
