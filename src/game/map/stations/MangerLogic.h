#pragma once

#include "game/map/MapEntityLogicBase.h"

namespace game {

// The manager station: no behaviour of its own; its upgrade point (MangerBuffTrigger) opens
// the leader upgrade form.
class MangerLogic : public MapEntityLogicBase {
 public:
  EntityType GetEntityType() const override { return EntityType::Manger; }
};

}  // namespace game
