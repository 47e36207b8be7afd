#pragma once

#include <string_view>

#include "engine/scene/Component.h"

namespace game {

// The staff upgrade point of an HR station: entering it swings the camera to the station and
// opens the area's staff upgrade form ("HelperUpgrades", "HelperUpgrades2", "HelperUpgrades3"
// for areas 0 to 2, nothing for other areas); leaving it puts the camera back.
class HrBuffTrigger : public engine::Component {
 public:
  // The form of the area's staff upgrades; empty for areas without one.
  static std::string_view FormName(int areaIndex);

  int areaIndex = 0;

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
};

}  // namespace game
