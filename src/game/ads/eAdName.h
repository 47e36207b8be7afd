#pragma once

#include <string>

namespace game {

// Rewarded-ad placements. A request given as an enumerator goes out under the enumerator's
// name ("UnlockStation", ...), which is also the placement the reports name.
enum class eAdName {
  OtherReward = 0,
  UnlockStation = 1,
  UpgradeSkill = 2,
  ColloctGold = 3,
  AutoPlay = 4,
  ClosePlayArea = 5,
  MainBanner = 6,
};

// The enumerator's name; a value outside the list (a number from a script) as its decimal text.
inline std::string AdNameText(eAdName adName) {
  switch (adName) {
    case eAdName::OtherReward:
      return "OtherReward";
    case eAdName::UnlockStation:
      return "UnlockStation";
    case eAdName::UpgradeSkill:
      return "UpgradeSkill";
    case eAdName::ColloctGold:
      return "ColloctGold";
    case eAdName::AutoPlay:
      return "AutoPlay";
    case eAdName::ClosePlayArea:
      return "ClosePlayArea";
    case eAdName::MainBanner:
      return "MainBanner";
  }
  return std::to_string(static_cast<int>(adName));
}

}  // namespace game
