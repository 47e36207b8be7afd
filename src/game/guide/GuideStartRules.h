#pragma once

#include <vector>

#include "PlayerData.pb.h"
#include "game/map/EntityType.h"

namespace game {

// When a guide's start condition holds. The unlock rules are tested on every PosUnlockEvent in
// a fixed order; since that event is queued, the entity of the position just unlocked may not
// be shown yet, so the rules count it themselves.
class GuideStartRules {
 public:
  static constexpr int kAreaCount = 3;

  // What the rules read about one unlocked position and the map around it.
  struct PosUnlockFacts {
    int posId = 0;
    int area = 0;  // AreaPos.AreaID of the position
    EntityType type = EntityType::NorItemMachine;
    int maxUnlockArea = 0;            // PosUnlockDataMgr::GetUserMaxUnlockArea()
    int handlers[kAreaCount] = {};    // shown item handlers of each area's normal part
    int machines[kAreaCount] = {};    // shown normal machines of each area's normal part
    bool area0HasHrOrManger = false;  // area 0's normal part shows an HR or manager station
  };

  struct Ask {
    Msg::GuideType guideType = Msg::None;
    float delaySeconds = 0.0f;
    bool operator==(const Ask&) const = default;
  };

  // The guides to trigger for one unlocked position, in the order of the rules.
  static std::vector<Ask> ForPosUnlock(const PosUnlockFacts& facts);
  // Only the advanced part of area 0 starts the rest-place guide.
  static bool RestPosOnAreaUnlock(int areaIndex, bool bAdv) { return areaIndex == 0 && bAdv; }

  // The facts of `posId` from the map registry, the position table and the unlock progress
  // (zeros where one of them is missing).
  static PosUnlockFacts ReadFacts(int posId);
};

}  // namespace game
