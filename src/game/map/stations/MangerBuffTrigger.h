#pragma once

#include "engine/scene/Component.h"

namespace game {

// The leader upgrade point of a manager station: entering it swings the camera to the station
// (areas 0 to 2) and opens "Lead_Upgrades" with the area; leaving it puts the camera back.
class MangerBuffTrigger : public engine::Component {
 public:
  static constexpr const char* kFormName = "Lead_Upgrades";

  int areaIndex = 0;

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
};

}  // namespace game
