#pragma once

#include "game/map/MapEntityLogicBase.h"

namespace game {

// Shown on a position whose workstation logic has not been registered: it has no behaviour
// and answers the type of its mark, so the map builds and the registry's tables stay whole.
class PlaceholderEntityLogic : public MapEntityLogicBase {
 public:
  EntityType GetEntityType() const override;
};

}  // namespace game
