/*
 * Enters each component under the name given here, along with a reader that fills its fields from
 * scene data where it has fields.
 */
#include "game/map/stations/StationComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Image.h"
#include "game/map/coffee/CoffeeUpgradeTrigger.h"
#include "game/map/stations/HrBuffTrigger.h"
#include "game/map/stations/LeaderData.h"
#include "game/map/stations/LeaderLogic.h"
#include "game/map/stations/MangerBuffTrigger.h"
#include "game/map/stations/SecurityGuardData.h"
#include "game/map/stations/SecurityGuardLogic.h"
#include "game/map/stations/SecurityGuardTrigger.h"

namespace game {

void RegisterStationComponents(engine::ComponentRegistry& registry) {
  // One name stands for the whole set: all are registered in a single pass, so finding the first
  // means the rest are there. A component registered above this check would be entered again on a
  // second call.
  if (registry.Find("HrBuffTrigger")) return;
  registry.Register<HrBuffTrigger>("HrBuffTrigger", [](HrBuffTrigger& c, engine::FieldReader& r) {
    r.Read("areaIndex", c.areaIndex);
  });
  registry.Register<MangerBuffTrigger>(
      "MangerBuffTrigger",
      [](MangerBuffTrigger& c, engine::FieldReader& r) { r.Read("areaIndex", c.areaIndex); });
  registry.Register<SecurityGuardTrigger>("SecurityGuardTrigger",
                                          [](SecurityGuardTrigger& c, engine::FieldReader& r) {
                                            // The bubble may be left out of the scene data;
                                            // SecurityGuardTrigger tests the reference before
                                            // using it.
                                            r.RefOptional("gbDialog", c.gbDialog);
                                          });
  registry.Register<CoffeeUpgradeTrigger>("CoffeeUpgradeTrigger",
                                          [](CoffeeUpgradeTrigger& c, engine::FieldReader& r) {
                                            r.ReadOptional("totalTime", c.totalTime);
                                            r.RefOptional("progressImg", c.progressImg);
                                          });
  // These have no fields to fill, so they need no reader.
  registry.Register<SecurityGuardData>("SecurityGuardData");
  registry.Register<SecurityGuardLogic>("SecurityGuardLogic");
  registry.Register<LeaderData>("LeaderData");
  registry.Register<LeaderLogic>("LeaderLogic");
}

}  // namespace game
