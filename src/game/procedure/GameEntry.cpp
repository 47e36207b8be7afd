/*
 * Copies the engine's service pointers in at start-up and resets all accessors at shutdown.
 */
#include "game/procedure/GameEntry.h"

namespace game {

void GameEntry::InitBuiltinComponents(const engine::EngineServices& services) {
  s_services = services;
}

void GameEntry::Clear() {
  s_services = {};
  s_dataTable = nullptr;
  s_lua = nullptr;
}

}  // namespace game
