/*
 * Remembers the requested camera framing and maps an area to its two framings.
 */
#include "game/staff/StationCameraView.h"

namespace game {

void StationCameraView::RefreshOffsetType(InfoType infoType) {
  // Stored before the call, so a target that reads LastOffsetType sees the new value.
  s_last = infoType;
  if (s_target) s_target(static_cast<int>(infoType));
}

bool StationCameraView::HrView(int areaIndex, InfoType& out) {
  if (areaIndex < 0 || areaIndex > 2) return false;
  // Area 2 gives 1 + 2 * 2 = 5, Area2Hr.
  out = static_cast<InfoType>(1 + 2 * areaIndex);
  return true;
}

bool StationCameraView::MangerView(int areaIndex, InfoType& out) {
  if (areaIndex < 0 || areaIndex > 2) return false;
  out = static_cast<InfoType>(2 + 2 * areaIndex);
  return true;
}

}  // namespace game
