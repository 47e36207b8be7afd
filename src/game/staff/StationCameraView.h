#pragma once

#include <functional>

namespace game {

// Swings the follow camera to a station's framing when a station's upgrade point opens its
// form, and back to the normal follow when the player leaves. The camera is reached through
// one target function, set by whoever owns the follow camera; without one the request is
// only remembered (headless runs, tests).
class StationCameraView {
 public:
  // The camera offset kinds, as the follow camera numbers them.
  enum class InfoType : int {
    Nor = 0,
    Area0Hr = 1,
    Area0Manger = 2,
    Area1Hr = 3,
    Area1Manger = 4,
    Area2Hr = 5,
    Area2Manger = 6,
  };

  using Target = std::function<void(int infoType)>;
  static void SetTarget(Target target) { s_target = std::move(target); }

  static void RefreshOffsetType(InfoType infoType);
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
