#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the map's scene components (MapEntityMark, MapEntityRoot, MapAreaLockMark,
// AreaRangeMark, GlobalEffectResPath, MapUnLockUiBev, AreaUnlockBev, GuideBevMark,
// GuideGbMark, DoorBev, LockModelRotBev, and the staff stations' of RegisterStationComponents)
// with their JSON fields. Safe to call more than once per registry.
void RegisterMapComponents(engine::ComponentRegistry& registry);
void RegisterMapComponents();  // the default registry

}  // namespace game
