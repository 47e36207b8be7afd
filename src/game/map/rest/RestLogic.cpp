/*
 * Turns the seat markers of a rest place into a list of seats and lends them to staff. A seat is
 * taken while its currMakerStaff is set, so claiming and leaving only write that reference. Staff
 * code finds the place through FindAreaRest.
 */
#include "game/map/rest/RestLogic.h"

#include "engine/scene/Transform.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/staff/MakerStaffEntityLogic.h"

namespace game {

void RestLogic::OnShow(const std::any& userData) {
  MapEntityLogicBase::OnShow(userData);
  restData = std::dynamic_pointer_cast<RestData>(m_entityData);
  if (!restData) return;
  restData->listPosInfo.clear();
  if (!restData->markInfo) return;
  engine::Transform* parent = restData->markInfo->GetTrans(TransType::RestPosParent);
  if (!parent) return;
  for (int i = 0; i < parent->childCount(); ++i) {
    engine::Transform* seat = parent->GetChild(i);
    RestData::RestPosInfo info;
    info.pos = seat->position();
    info.eulerAngles = seat->eulerAngles();
    restData->listPosInfo.push_back(info);
  }
}

// Does not look for a seat `staff` already holds, so a second call claims another one. The pointer
// leads into listPosInfo and is valid only until OnShow rebuilds the list.
RestData::RestPosInfo* RestLogic::GetRestPosInfo(MakerStaffEntityLogic* staff) {
  if (!restData || !staff) return nullptr;
  for (RestData::RestPosInfo& seat : restData->listPosInfo) {
    if (seat.currMakerStaff) continue;
    seat.currMakerStaff = staff;
    return &seat;
  }
  return nullptr;
}

engine::Vector3 RestLogic::GetRestPos(MakerStaffEntityLogic* staff) {
  // This claims a seat too, so it needs a matching LeaveRestPos.
  const RestData::RestPosInfo* seat = GetRestPosInfo(staff);
  return seat ? seat->pos : engine::Vector3(0.0f);
}

void RestLogic::LeaveRestPos(MakerStaffEntityLogic* staff) {
  if (!restData || !staff) return;
  for (RestData::RestPosInfo& seat : restData->listPosInfo)
    if (seat.currMakerStaff == staff) seat.currMakerStaff = nullptr;
}

RestLogic* RestLogic::FindAreaRest(int areaIndex) {
  // The finder gets the index unchecked; the range test below applies only to the registry.
  if (s_finder) return s_finder(areaIndex);
  MapEntityMgr* mgr = MapEntityMgr::Instance();
  if (!mgr || areaIndex < 0 || areaIndex >= mgr->AreaCount()) return nullptr;
  for (EntityLogic* logic : mgr->GetAreaEntityTypeLogics(areaIndex, true, EntityType::Rest))
    if (auto* rest = dynamic_cast<RestLogic*>(logic)) return rest;
  return nullptr;
}

}  // namespace game
