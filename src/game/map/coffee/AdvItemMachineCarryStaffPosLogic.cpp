/*
 * On show, takes the birth point from the position's mark and the staff asset from the area's row,
 * then hands both to StaffScene to show the staff member.
 */
#include "game/map/coffee/AdvItemMachineCarryStaffPosLogic.h"

#include "engine/scene/Transform.h"
#include "game/map/workstations/WorkstationScene.h"
#include "game/staff/StaffScene.h"

namespace game {

void AdvItemMachineCarryStaffPosLogic::OnShow(const std::any& userData) {
  MapEntityLogicBase::OnShow(userData);
  entityData = std::dynamic_pointer_cast<AdvItemMachineCarryStaffPosData>(m_entityData);
  // A record of another type leaves the cast null, and no staff appears.
  if (!entityData) return;
  const engine::Vector3 birth =
      WorkstationScene::Require(*entityData, TransType::CarryStaffBirthPos)->position();
  const std::string asset = StaffScene::AreaAsset(
      AreaId(), [](const ConfigPB::AreaInfo& a) { return a.advcarrystaffpath(); },
      "advanced carrying staff");
  StaffScene::ShowCarryItemStaff(AreaId(), asset, StaffScene::BirthPosition(birth), nullptr);
}

}  // namespace game
