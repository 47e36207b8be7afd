#pragma once

#include <string_view>

#include <google/protobuf/generated_enum_reflection.h>

#include "PbDataTable.pb.h"
#include "engine/script/LuaValue.h"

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

// A row of the Buff table as scripts hold it: it reads as destroyed once the table lookup that
// owns the rows goes (a reloaded table), like every other object a script keeps.
engine::LuaObject BuffRow(const ConfigPB::Buff* row);
// `row` when it is a row of the loaded Buff table (null stays null); throws for anything else, so
// that a field keeping a row never points at a script's copy.
const ConfigPB::Buff* TableBuffRow(const ConfigPB::Buff* row);

// A protobuf enum as a read-only script table of its value names.
void AddProtoEnum(engine::LuaBinding& binding, std::string_view name,
                  const google::protobuf::EnumDescriptor* descriptor);

}  // namespace game::luabind
