/*
 * Builds the script-side view of the engine by registering its classes with one Lua binding.
 * RegisterEngineLuaBindings runs the per-subsystem steps in a fixed order, and RegisterCore here
 * supplies Time and Debug. The Debug functions turn their argument into text through Text before
 * passing it to the log.
 */
#include "engine/script/EngineLuaBindings.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/script/EngineLuaBindingsParts.h"
#include "engine/script/LuaClass.h"

namespace engine {

namespace {

// The static class Debug of scripts.
struct LuaDebug {};

// The case numbers are positions in the LuaValue variant, so reordering its alternatives means
// changing them here. An object prints as its class name, not its contents.
std::string Text(LuaBinding& binding, const LuaValue& value) {
  switch (value.index()) {
    case 1:
      return std::get<bool>(value) ? "true" : "false";
    case 2:
      return std::to_string(std::get<int64_t>(value));
    case 3:
      return fmt::format("{}", std::get<double>(value));
    case 4:
      return std::get<std::string>(value);
    case 5:
      return std::string(binding.ClassName(std::get<LuaObject>(value).type));
    default:
      return "nil";
  }
}

}  // namespace

namespace luabind {

void RegisterCore(LuaBinding& binding) {
  LuaClass<Time>(binding, "Time")
      .StaticReadOnly("time", [] { return Time::time(); })
      .StaticReadOnly("deltaTime", [] { return Time::deltaTime(); })
      .StaticReadOnly("unscaledTime", [] { return Time::unscaledTime(); })
      .StaticReadOnly("unscaledDeltaTime", [] { return Time::unscaledDeltaTime(); })
      .StaticReadOnly("realtimeSinceStartup", [] { return Time::realtimeSinceStartup(); })
      .StaticReadOnly("timeScale", [] { return Time::timeScale(); })
      .StaticReadOnly("fixedDeltaTime", [] { return Time::fixedDeltaTime(); })
      .StaticReadOnly("frameCount", [] { return Time::frameCount(); });

  // The lambdas keep this pointer after RegisterCore returns, so the binding must outlive the
  // functions registered with it.
  LuaBinding* b = &binding;
  LuaClass<LuaDebug>(binding, "Debug")
      .Static("Log", [b](LuaValue v) { Log::Info("[lua] {}", Text(*b, v)); })
      .Static("LogWarning", [b](LuaValue v) { Log::Warning("[lua] {}", Text(*b, v)); })
      .Static("LogError", [b](LuaValue v) { Log::Error("[lua] {}", Text(*b, v)); });
}

}  // namespace luabind

void RegisterEngineLuaBindings(LuaBinding& binding) {
  // One class stands for the whole set: GameObject is added by RegisterScene, so finding it means
  // an earlier call got that far.
  if (binding.FindClassByName("GameObject") != nullptr) return;
  luabind::RegisterValueTypes(binding);
  luabind::RegisterCore(binding);
  luabind::RegisterScene(binding);
  luabind::RegisterUi(binding);
  luabind::RegisterFramework(binding);
  luabind::RegisterTweens(binding);
}

}  // namespace engine
