/*
 * Supplies the staff for item handler seats through a callback that Install hands to
 * ItemHandlerLogic and Uninstall takes back. For each call, Show looks up the area's asset, builds
 * the data from the handler's position row and asks the entity service to show it.
 * MakerStaffEntityLogic then picks up that data in its OnShow.
 */
#include "game/staff/MakerStaffSpawner.h"

#include <any>

#include "engine/core/Log.h"
#include "engine/framework/EntityManager.h"
#include "engine/scene/Transform.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DataTableError.h"
#include "game/map/EntityExtension.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/procedure/GameEntry.h"
#include "game/staff/MakerStaffEntityData.h"
#include "game/staff/MakerStaffEntityLogic.h"

namespace game {

void MakerStaffSpawner::Install() {
  ItemHandlerLogic::SetSeatStaffShower(&MakerStaffSpawner::Show);
}

void MakerStaffSpawner::Uninstall() {
  ItemHandlerLogic::SetSeatStaffShower(nullptr);
}

float MakerStaffSpawner::IntervalSeconds(int milliseconds) {
  // Table times are in milliseconds: 2500 gives 2.5 seconds, while 0 or less gives -1, which
  // switches the mode off.
  return milliseconds > 0 ? static_cast<float>(milliseconds) * 0.001f : -1.0f;
}

std::shared_ptr<MakerStaffEntityData> MakerStaffSpawner::BuildData(
    int entityId, const std::string& asset, const ConfigPB::AreaPos& row, ItemHandlerLogic* handler,
    int staffIndex, engine::Transform* seat) {
  auto data = std::make_shared<MakerStaffEntityData>(entityId, asset);
  data->areaIndex = row.areaid();
  // The countdown starts full, so the first break comes after one whole interval.
  data->coffeeCD = data->coffeeInterval = IntervalSeconds(row.coffeeinterval());
  data->beLazyCD = data->beLazyInterval = IntervalSeconds(row.belazyinterval());
  data->attachTs = seat;
  data->itemHandlerLogic = handler;
  data->staffIndex = staffIndex;
  if (seat) data->Position(seat->position());
  return data;
}

void MakerStaffSpawner::Show(ItemHandlerLogic& handler, int staffIndex, engine::Transform* seat) {
  if (!handler.entityData || !handler.entityData->posInfo) return;
  const ConfigPB::AreaPos& row = *handler.entityData->posInfo;
  const DTAreaInfo* areas = DTAreaInfo::Instance();
  if (!areas || !GameEntry::Services().entity) return;
  std::string asset;
  try {
    // If the area row can't be read, the error is logged and the seat stays without staff.
    asset = areas->GetAreaInfo(row.areaid()).makerstaffpath();
  } catch (const DataTableError& e) {
    engine::Log::Error("item handler {}: no maker staff asset: {}", row.posid(), e.what());
    return;
  }
  const int id = EntityExtension::GenerateSerialId();
  // Held as a pointer to the base type because std::any is unpacked by exact type; OnShow casts it
  // back to MakerStaffEntityData.
  std::shared_ptr<EntityData> data = BuildData(id, asset, row, &handler, staffIndex, seat);
  GameEntry::Entity().ShowEntity<MakerStaffEntityLogic>(id, asset, kGroup, 0, std::any(data));
}

}  // namespace game
