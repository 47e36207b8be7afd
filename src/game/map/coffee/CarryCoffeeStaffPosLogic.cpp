/*
 * When the post is shown, builds a record for one coffee staff member, placed from the mark's
 * birth point, and shows it as an entity of its own with a fresh serial id.
 */
#include "game/map/coffee/CarryCoffeeStaffPosLogic.h"

#include "engine/framework/EntityManager.h"
#include "engine/scene/Transform.h"
#include "game/map/EntityExtension.h"
#include "game/map/workstations/WorkstationScene.h"
#include "game/procedure/GameEntry.h"
#include "game/staff/CarryCoffeeStaffEntityData.h"
#include "game/staff/CarryCoffeeStaffEntityLogic.h"
#include "game/staff/StaffScene.h"

namespace game {

void CarryCoffeeStaffPosLogic::OnShow(const std::any& userData) {
  MapEntityLogicBase::OnShow(userData);
  entityData = std::dynamic_pointer_cast<CarryCoffeeStaffPosData>(m_entityData);
  if (!entityData) return;
  const engine::Vector3 birth =
      WorkstationScene::Require(*entityData, TransType::CarryStaffBirthPos)->position();
  const std::string asset = StaffScene::AreaAsset(
      AreaId(), [](const ConfigPB::AreaInfo& a) { return a.carrycoffeestaffpath(); },
      "coffee staff");
  // An area without an asset path, or a run without the entity service, gets no staff.
  if (asset.empty() || !GameEntry::Services().entity) return;
  const int id = EntityExtension::GenerateSerialId();
  auto data = std::make_shared<CarryCoffeeStaffEntityData>(id, asset);
  data->Position(StaffScene::BirthPosition(birth));
  // std::any remembers the exact type put in, so the pointer is converted to the base type first;
  // a cast to shared_ptr<EntityData> would fail on the derived one.
  std::shared_ptr<EntityData> base = data;
  GameEntry::Entity().ShowEntity<CarryCoffeeStaffEntityLogic>(id, asset, StaffScene::kGroup, 0,
                                                              std::any(base));
}

}  // namespace game
