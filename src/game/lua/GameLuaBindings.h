#pragma once

namespace engine {
class LuaBinding;
}  // namespace engine

namespace game {

// Registers the game's classes with a script state, after the engine's (which it registers
// first when missing): the player data managers and the configuration rows they hand out, the
// map and the player, the ad and backend services, the device utilities and GameEntry with its
// component entries. LuaComponent calls it when it is created, so "hotfix", "common" and every
// form script see the same classes.
void RegisterGameLuaBindings(engine::LuaBinding& binding);

}  // namespace game
