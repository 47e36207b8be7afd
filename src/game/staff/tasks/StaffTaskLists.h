#pragma once

#include <vector>

#include "engine/scene/ObjectRef.h"
#include "game/map/EntityType.h"

namespace game {

class EntityLogic;

// The registry's shown logics that staff tasks choose among.
class StaffTaskLists {
 public:
  using List = std::vector<engine::ObjectRef<EntityLogic>>;

  // The live list of the area's part (empty without a registry).
  static const List& Get(int areaIndex, bool bInAdv, EntityType type);
  // A uniform draw among the list's live entries; null when there is none.
  static EntityLogic* Draw(const List& list);
};

}  // namespace game
