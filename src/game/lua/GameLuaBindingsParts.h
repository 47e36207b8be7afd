#pragma once

#include <string_view>

#include <google/protobuf/generated_enum_reflection.h>

namespace engine {
class LuaBinding;
}  // namespace engine

// The pieces of RegisterGameLuaBindings, one per subsystem.
namespace game::luabind {

void RegisterData(engine::LuaBinding& binding);
void RegisterMap(engine::LuaBinding& binding);
void RegisterBackend(engine::LuaBinding& binding);
void RegisterDevice(engine::LuaBinding& binding);
void RegisterEntry(engine::LuaBinding& binding);

// A protobuf enum as a read-only script table of its value names.
void AddProtoEnum(engine::LuaBinding& binding, std::string_view name,
                  const google::protobuf::EnumDescriptor* descriptor);

}  // namespace game::luabind
