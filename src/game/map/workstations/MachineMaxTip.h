#pragma once

#include "engine/scene/Component.h"

namespace game {

// A tip object that pops into view: each time it becomes active it grows from scale 0 to 1.
class MachineMaxTip : public engine::Component {
 public:
  static constexpr float kPopSeconds = 0.5f;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace game
