#pragma once

namespace engine {

class LuaBinding;

// Registers the engine's classes with a Lua state: the value types (Vector2, Vector3,
// Quaternion, Color), Time and Debug, the scene (GameObject, Component, Transform,
// RectTransform), the UI widgets and their events, the event pool and its event arguments,
// the form manager and the tween manager with Tween handles and the Ease enum. Safe to call
// once per state; a second call adds nothing new.
void RegisterEngineLuaBindings(LuaBinding& binding);

}  // namespace engine
