#include "game/ui/UIFormPreloader.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/ui/UIManager.h"
#include "game/datatable/UIFormCfgAsset.h"
#include "game/lua/LuaComponent.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/UGuiFormLua.h"

namespace game {

namespace {

// Left to be built when it opens, as before: the launch splash, which opens once, at launch,
// and whose object the launch looks up by name until it has gone (a second, cached instance
// would be found in its place).
bool BuiltOnOpenOnly(const std::string& assetName) {
  return assetName == "splash";
}

// The form's script is held loaded from now on: its first open (which initialises the form and
// only then asks for the script, with the open's user data for its init) then takes the script
// from the resource manager's hold instead of resolving and reading its file on that frame.
void KeepScriptLoaded(const engine::UIFormLogic* form) {
  const auto* scripted = dynamic_cast<const UGuiFormLua*>(form);
  LuaComponent* host = GameEntry::Lua();
  if (scripted == nullptr || host == nullptr || scripted->luaPath.empty()) return;
  host->KeepLoaded(scripted->luaPath);
}

}  // namespace

bool UIFormPreloader::Step(engine::UIManager& ui, const UIFormCfgAsset* forms) {
  if (m_done) return false;
  if (forms == nullptr || m_next >= forms->uiFormCfgs.size()) {
    m_done = true;
    return false;
  }
  if (!m_capacityRaised) {
    ui.SetInstanceCapacity(ui.InstanceCapacity() + static_cast<int>(forms->uiFormCfgs.size()));
    m_capacityRaised = true;
  }
  const UIFormCfg& cfg = forms->uiFormCfgs[m_next++];
  if (BuiltOnOpenOnly(cfg.AssetName)) return true;
  if (!ui.IsLoadingUIForm(cfg.AssetPath) && !ui.HasUIForm(cfg.AssetPath)) {
    std::string error;
    // A form that cannot be built is reported and left to its first open, which reports again.
    if (!ui.PreloadUIForm(cfg.AssetPath, error)) {
      engine::Log::Warning("form '{}' was not built ahead: {}", cfg.AssetName, error);
      return true;
    }
    KeepScriptLoaded(ui.CachedUIForm(cfg.AssetPath));
  }
  return true;
}

}  // namespace game
