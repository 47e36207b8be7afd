#pragma once

#include "engine/scene/ObjectRef.h"

namespace game {

class EntityLogic;

// A behaviour-graph shared variable holding an entity logic; made implicitly from one.
class SharedEntityLogic {
 public:
  SharedEntityLogic() = default;
  SharedEntityLogic(EntityLogic* logic) : Value(logic) {}  // NOLINT: implicit by design
  operator EntityLogic*() const { return Value; }

  engine::ObjectRef<EntityLogic> Value;
};

}  // namespace game
