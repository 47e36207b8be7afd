// Scene and prefab files as the engine's loader reads them: JSON, the object tree, component
// types of the engine and the game, every field reader and every reference, with the game's
// component types registered as at start-up. A file the loader accepts is also built into a
// live scene (the trial build promises that this cannot fail) and torn down again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/app/EngineComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "game/procedure/GameLauncher.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  engine::RegisterEngineComponents(engine::ComponentRegistry::Default());
  game::GameLauncher::RegisterGameComponentTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const engine::PrefabLoadResult loaded =
      engine::Prefab::Parse(fuzzsupport::AsText(data, size), "Fuzzed.json");
  if (!loaded.ok()) {
    if (loaded.error.empty()) fuzzsupport::Fail("a refused file names no reason");
    return 0;
  }
  engine::Scene scene("Fuzzed");
  engine::LoadError error;
  if (!scene.Populate(*loaded.prefab, &error))
    fuzzsupport::Fail("a file the loader accepted does not build: " + error.ToString());
  scene.ProcessDestroyed();
  return 0;
}
