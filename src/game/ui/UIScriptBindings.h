#pragma once

#include <string_view>

#include "engine/script/LuaValue.h"

namespace engine {
class GameObject;
class LuaBinding;
}  // namespace engine

namespace game {

// The form layer's classes for scripts, on top of the engine's and the game's bindings:
// UGuiFormLua (CloseUIForm), the holders show_msg_userdata, HelperUpgrades and GameHireEvent,
// Minimap (OnLuaDrag) and MinimapCamera (Move, ScrollTo), UIExtension's statics (on the game's
// form manager), the no-ads purchase and the localised texts and money format the screens show.
class UIScriptBindings {
 public:
  // Registers them with the binding (again: the same classes).
  static void Register(engine::LuaBinding& binding);

  // The object a form member names: the object itself (empty type) or its component of that
  // type name; an empty object for a missing one or an unknown type.
  static engine::LuaObject MemberObject(engine::GameObject* object, std::string_view uiType);
};

}  // namespace game
