#pragma once

// The pieces of RegisterEngineLuaBindings, one per subsystem, in registration order (a class's
// base is registered before it).
namespace engine {

class LuaBinding;

namespace luabind {

void RegisterValueTypes(LuaBinding& binding);
void RegisterCore(LuaBinding& binding);
void RegisterScene(LuaBinding& binding);
void RegisterUi(LuaBinding& binding);
void RegisterFramework(LuaBinding& binding);
void RegisterTweens(LuaBinding& binding);

}  // namespace luabind
}  // namespace engine
