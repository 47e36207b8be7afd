/*
 * Opens an HR desk's upgrade form when the player enters and decides on leaving whether to offer a
 * free helper. The hire level noted on entry is compared with the level on exit to tell whether
 * the player hired in between.
 */
#include "game/map/stations/HrBuffTrigger.h"

#include "engine/core/Time.h"
#include "game/map/stations/StationTriggerPlayer.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/staff/StaffForms.h"
#include "game/staff/StationCameraView.h"

namespace game {

// The empty name doubles as the sign that an area has no desk form; HireLevel tests for it.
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

// Starting the clock at creation makes the first offer wait a full interval too.
HrBuffTrigger::HrBuffTrigger() : m_lastHireOfferTime(engine::Time::time()) {}

int HrBuffTrigger::HireLevel() const {
  const PlayerDataMgr* data = PlayerDataMgr::Instance();
  if (data == nullptr || FormName(areaIndex).empty()) return -1;  // no hiring desk form here
  return data->BuffDataMgr().GetCurrActiveBuffLevel(areaIndex, ConfigPB::BuffEffectWorkersHire);
}

bool HrBuffTrigger::ShouldOfferHire() const {
  const PlayerDataMgr* data = PlayerDataMgr::Instance();
  if (data == nullptr || m_hireLevelOnEnter < 0) return false;
  if (engine::Time::time() - m_lastHireOfferTime < hireOfferInterval) return false;
  if (data->GuideDataMgr().currActiveGuideType != Msg::None) return false;
  // Hired while at the desk: the player has what they came for.
  if (HireLevel() != m_hireLevelOnEnter) return false;
  const BuffDataMgr& buffs = data->BuffDataMgr();
  // At the top level there is no next helper to offer.
  if (buffs.GetNextLevelBuff(areaIndex, ConfigPB::BuffEffectWorkersHire) == nullptr) return false;
  // At a cost of 500, 499 gold allows the offer and 500 does not.
  return data->NormalDataMgr().GetGold() <
         buffs.GetUpgradeCost(areaIndex, ConfigPB::BuffEffectWorkersHire);
}

void HrBuffTrigger::OnTriggerEnter(engine::Collider* other) {
  if (!StationTriggerPlayer::IsPlayer(other)) return;
  // Noted before the form opens, since the form is where the level can change.
  m_hireLevelOnEnter = HireLevel();
  StationCameraView::InfoType view;
  if (!StationCameraView::HrView(areaIndex, view)) return;
  StationCameraView::RefreshOffsetType(view);
  StaffForms::OpenUIForm(FormName(areaIndex), areaIndex);
}

void HrBuffTrigger::OnTriggerExit(engine::Collider* other) {
  if (!StationTriggerPlayer::IsPlayer(other)) return;
  StationCameraView::RefreshOffsetType(StationCameraView::InfoType::Nor);
  if (!ShouldOfferHire()) return;
  // Stamped only when an offer is made, so refused exits do not delay the next one.
  m_lastHireOfferTime = engine::Time::time();
  StaffForms::OpenUIForm(kHireOfferForm, areaIndex);
}

}  // namespace game
