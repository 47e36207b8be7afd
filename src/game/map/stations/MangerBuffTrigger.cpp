/*
 * Answers the player's collider alone: entry picks a view for areaIndex and opens the form, exit
 * returns to the Nor view.
 */
#include "game/map/stations/MangerBuffTrigger.h"

#include "game/map/stations/StationTriggerPlayer.h"
#include "game/staff/StaffForms.h"
#include "game/staff/StationCameraView.h"

namespace game {

void MangerBuffTrigger::OnTriggerEnter(engine::Collider* other) {
  if (!StationTriggerPlayer::IsPlayer(other)) return;
  StationCameraView::InfoType view;
  // Where MangerView returns false the camera stays as it is, but the form still opens.
  if (StationCameraView::MangerView(areaIndex, view)) StationCameraView::RefreshOffsetType(view);
  StaffForms::OpenUIForm(kFormName, areaIndex);
}

void MangerBuffTrigger::OnTriggerExit(engine::Collider* other) {
  if (!StationTriggerPlayer::IsPlayer(other)) return;
  StationCameraView::RefreshOffsetType(StationCameraView::InfoType::Nor);
}

}  // namespace game
