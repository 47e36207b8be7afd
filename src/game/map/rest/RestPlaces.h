#pragma once

namespace game {

// Registers the rest place (RestData, RestLogic) for EntityType::Rest in MapEntityTypeTable.
// Call once at start-up, before the map is built; repeated calls change nothing.
void RegisterRestPlace();

}  // namespace game
