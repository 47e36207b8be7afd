#pragma once

#include <functional>

#include "game/camera/InfoType.h"

namespace game {

// Swings the follow camera to a station's framing when a station's upgrade point opens its
// form, and back to the normal follow when the player leaves. Without a follow camera (some
// tests) the request is only remembered.
class StationCameraView {
 public:
  using InfoType = game::InfoType;

  static void RefreshOffsetType(InfoType infoType);
  // Told of every request besides the camera (tests record them); empty to remove.
  using Target = std::function<void(int infoType)>;
  static void SetTarget(Target target) { s_target = std::move(target); }
  // The last offset asked for (Nor before any).
  static InfoType LastOffsetType() { return s_last; }
  static void ResetLast() { s_last = InfoType::Nor; }

  // The HR and manager framings of areas 0 to 2; false for other areas.
  static bool HrView(int areaIndex, InfoType& out);
  static bool MangerView(int areaIndex, InfoType& out);

 private:
  static inline Target s_target;
  static inline InfoType s_last = InfoType::Nor;
};

}  // namespace game
