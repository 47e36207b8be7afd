#pragma once

#include <cstdint>
#include <string_view>

#include "engine/script/LuaRef.h"
#include "engine/script/LuaValue.h"

namespace engine {
class GameObject;
class LuaState;
}  // namespace engine

namespace game {

// What the form scripts reach: the form classes (UGuiFormLua, the holders, Minimap and
// MinimapCamera, UIExtension's statics), the widgets they bind (GameObject, Text, Image,
// Button, Toggle, Slider, CanvasGroup) and the few game managers the shipped screens need
// (PlayerDataMgr with its data managers, MapEntityMgr, AdMgr, GamePlayMgr, DTLocalization,
// the no-ads purchase). Script functions handed to C++ (click handlers, ad callbacks) are
// kept here by id, so that a callback that outlives its script finds nothing to call.
class UIScriptBindings {
 public:
  // Registers every class above with the state's binding (again: nothing changes).
  static void Register(engine::LuaState& lua);

  // The object a form member names: the object itself (empty type) or its component of that
  // type name; an empty object for a missing one or an unknown type.
  static engine::LuaObject MemberObject(engine::GameObject* object, std::string_view uiType);

  // Keeps a script function; 0 when the value is not a function.
  static uint64_t KeepCallback(engine::LuaRef function);
  // Calls a kept function (an error is logged with its chunk and line); false when it is gone
  // or failed.
  static bool Call(uint64_t id, std::initializer_list<engine::LuaValue> args,
                   std::string_view what);
  static void Drop(uint64_t id);
  // The host goes: every kept function is let go.
  static void DropAll();
};

}  // namespace game
