/*
 * Teaches the scene loader to fill two components: each reader function ties file field names to
 * members and is registered under its component's name.
 */
#include "game/player/PlayerComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/RectTransform.h"
#include "game/player/JoyStick.h"
#include "game/player/PlayerMark.h"

namespace game {
namespace {

void ReadPlayerMark(PlayerMark& mark, engine::FieldReader& reader) {
  // The strings are keys in scene and prefab files, so changing one breaks existing files.
  reader.Ref("tsItemAttach", mark.tsItemAttach);
  reader.Ref("tsCoffeePlate", mark.tsCoffeePlate);
  reader.Ref("CapacityMax", mark.CapacityMax);
}

void ReadJoyStick(JoyStick& stick, engine::FieldReader& reader) {
  reader.Ref("background", stick.background);
  reader.Ref("handle", stick.handle);
  reader.ReadOptional("handleRange", stick.handleRange);
  reader.ReadOptional("deadZone", stick.deadZone);
}

}  // namespace

void RegisterPlayerComponents(engine::ComponentRegistry& registry) {
  // Find comes first, so a name already registered keeps the reader it has.
  if (!registry.Find("PlayerMark")) registry.Register<PlayerMark>("PlayerMark", ReadPlayerMark);
  if (!registry.Find("JoyStick")) registry.Register<JoyStick>("JoyStick", ReadJoyStick);
}

void RegisterPlayerComponents() {
  RegisterPlayerComponents(engine::ComponentRegistry::Default());
}

}  // namespace game
