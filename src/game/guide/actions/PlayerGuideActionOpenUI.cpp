/*
 * Asks the UI manager to open a form and ends without waiting for it to close. If there is no UI
 * manager nothing opens, yet the task succeeds.
 */
#include "game/guide/actions/PlayerGuideActionOpenUI.h"

#include "engine/bt/PortBinder.h"
#include "engine/ui/UIManager.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/UIExtension.h"

namespace game {

void PlayerGuideActionOpenUI::DeclarePorts(engine::bt::PortBinder& p) {
  p.RequiredInput("uiName", uiName);
  p.Input("data", data);
}

void PlayerGuideActionOpenUI::OnStart() {
  // The any holds an int, so the form must read it as exactly that type.
  if (engine::UIManager* ui = GameEntry::Services().ui)
    UIExtension::OpenUIForm(*ui, uiName.get(), std::any(data.get()));
}

engine::bt::TaskStatus PlayerGuideActionOpenUI::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
