/*
 * Fills a script state with the engine's classes and then the game's by running the luabind group
 * functions in turn, and gives those groups a helper that turns a protobuf enum into a script
 * enum.
 */
#include "game/lua/GameLuaBindings.h"

#include <string>
#include <utility>
#include <vector>

#include <google/protobuf/descriptor.h>

#include "engine/script/EngineLuaBindings.h"
#include "engine/script/LuaBinding.h"
#include "game/lua/GameLuaBindingsParts.h"

namespace game {

namespace luabind {

void AddProtoEnum(engine::LuaBinding& binding, std::string_view name,
                  const google::protobuf::EnumDescriptor* descriptor) {
  std::vector<std::pair<std::string, int64_t>> values;
  for (int i = 0; i < descriptor->value_count(); ++i)
    values.emplace_back(descriptor->value(i)->name(), descriptor->value(i)->number());
  binding.AddEnum(name, values);
}

}  // namespace luabind

void RegisterGameLuaBindings(engine::LuaBinding& binding) {
  engine::RegisterEngineLuaBindings(binding);
  // RegisterData adds PlayerDataMgr, so finding that name means an earlier call got this far;
  // returning here keeps the game's classes from being added twice.
  if (binding.FindClassByName("PlayerDataMgr") != nullptr) return;
  luabind::RegisterData(binding);
  luabind::RegisterMap(binding);
  luabind::RegisterBackend(binding);
  luabind::RegisterDevice(binding);
  luabind::RegisterEntry(binding);
}

}  // namespace game
