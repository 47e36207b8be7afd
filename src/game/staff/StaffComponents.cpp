/*
 * Puts the staff's scene components into a registry under their names, looking each name up first
 * so that a repeated call skips what is already registered.
 */
#include "game/staff/StaffComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/staff/MakerStaffMark.h"
#include "game/staff/MakerStaffTrigger.h"

namespace game {

void RegisterStaffComponents(engine::ComponentRegistry& registry) {
  if (!registry.Find("MakerStaffTrigger"))
    registry.Register<MakerStaffTrigger>("MakerStaffTrigger");
  if (!registry.Find("MakerStaffMark")) registry.Register<MakerStaffMark>("MakerStaffMark");
}

void RegisterStaffComponents() {
  RegisterStaffComponents(engine::ComponentRegistry::Default());
}

}  // namespace game
