#include "game/map/stations/HrBuffTrigger.h"

#include "game/map/stations/StationTriggerPlayer.h"
#include "game/staff/StaffForms.h"
#include "game/staff/StationCameraView.h"

namespace game {

std::string_view HrBuffTrigger::FormName(int areaIndex) {
  switch (areaIndex) {
    case 0:
      return "HelperUpgrades";
    case 1:
      return "HelperUpgrades2";
    case 2:
      return "HelperUpgrades3";
    default:
      return {};
  }
}

void HrBuffTrigger::OnTriggerEnter(engine::Collider* other) {
  if (!StationTriggerPlayer::IsPlayer(other)) return;
  StationCameraView::InfoType view;
  if (!StationCameraView::HrView(areaIndex, view)) return;
  StationCameraView::RefreshOffsetType(view);
  StaffForms::OpenUIForm(FormName(areaIndex), areaIndex);
}

void HrBuffTrigger::OnTriggerExit(engine::Collider* other) {
  if (!StationTriggerPlayer::IsPlayer(other)) return;
  StationCameraView::RefreshOffsetType(StationCameraView::InfoType::Nor);
}

}  // namespace game
