#pragma once

#include <string_view>

#include "engine/scene/Component.h"

namespace game {

// The staff upgrade point of an HR station: entering it swings the camera to the station and
// opens the area's staff upgrade form ("HelperUpgrades", "HelperUpgrades2", "HelperUpgrades3"
// for areas 0 to 2, nothing for other areas); leaving it puts the camera back.
//
// Leaving it without having hired, when the next helper costs more gold than the player has,
// offers a free helper for a rewarded ad ("event_hire", with the area index): at most once per
// hireOfferInterval seconds of game time per desk, the first that long after the desk opened,
// and never while a tutorial lesson runs.
class HrBuffTrigger : public engine::Component {
 public:
  static constexpr std::string_view kHireOfferForm = "event_hire";
  static constexpr float kHireOfferInterval = 300.0f;

  // The form of the area's staff upgrades; empty for areas without one.
  static std::string_view FormName(int areaIndex);

  int areaIndex = 0;
  float hireOfferInterval = kHireOfferInterval;

  HrBuffTrigger();

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

 private:
  // The hire track's level now; -1 without player data or a staff form for the area.
  int HireLevel() const;
  bool ShouldOfferHire() const;

  int m_hireLevelOnEnter = -1;
  float m_lastHireOfferTime = 0.0f;
};

}  // namespace game
