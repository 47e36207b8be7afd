/*
 * Passes one registry in turn to the register functions of physics, navigation, animation,
 * rendering, UI and behaviour trees, and skips a registry it has already served.
 */
#include "engine/app/EngineComponents.h"

#include <algorithm>
#include <vector>

#include "engine/anim/AnimComponents.h"
#include "engine/bt/BtComponents.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UiComponents.h"

namespace engine {

void RegisterEngineComponents(ComponentRegistry& registry) {
  // Registries are told apart by address, and the list lasts as long as the process.
  static std::vector<const ComponentRegistry*> done;
  if (std::find(done.begin(), done.end(), &registry) != done.end()) return;
  done.push_back(&registry);

  RegisterPhysicsComponents(registry);
  RegisterNavComponents(registry);
  RegisterAnimComponents(registry);
  RegisterRenderComponents(registry);
  RegisterUiComponents(registry);
  bt::RegisterBtComponents(registry);
}

}  // namespace engine
