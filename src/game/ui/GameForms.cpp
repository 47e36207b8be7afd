/*
 * Prepares the UI manager and the script host for forms, and later closes the forms and frees
 * their scripts.
 */
#include "game/ui/GameForms.h"

#include "engine/script/LuaState.h"
#include "engine/ui/UIManager.h"
#include "game/lua/LuaComponent.h"
#include "game/ui/UGuiFormLua.h"
#include "game/ui/UIScriptBindings.h"

namespace game {

void GameForms::Install(engine::UIManager& ui, LuaComponent* lua) {
  // Groups that already exist are kept, so a second Install adds none twice.
  for (const auto& [name, depth] : {std::pair{"Bottom", kBottomDepth},
                                    std::pair{"Middle", kMiddleDepth}, std::pair{"Top", kTopDepth}})
    if (!ui.HasUIGroup(name)) ui.AddUIGroup(name, depth);
  if (lua != nullptr) UIScriptBindings::Register(lua->GlobalLuaEnv().Binding());
}

void GameForms::Uninstall(engine::UIManager* ui) {
  if (ui != nullptr) {
    ui->CloseAllLoadingUIForms();
    ui->CloseAllLoadedUIForms();
  }
  // Runs after the forms are closed, and also when there is no UI manager.
  UGuiFormLua::ReleaseScripts();
}

}  // namespace game
