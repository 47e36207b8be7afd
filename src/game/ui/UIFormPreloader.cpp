#include "game/ui/UIFormPreloader.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/ui/UIManager.h"
#include "game/datatable/UIFormCfgAsset.h"

namespace game {

namespace {

// Left to be built when it opens, as before: the launch splash, which opens once, at launch,
// and whose object the launch looks up by name until it has gone (a second, cached instance
// would be found in its place).
bool BuiltOnOpenOnly(const std::string& assetName) {
  return assetName == "splash";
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
    if (!ui.PreloadUIForm(cfg.AssetPath, error))
      engine::Log::Warning("form '{}' was not built ahead: {}", cfg.AssetName, error);
  }
  return true;
}

}  // namespace game
