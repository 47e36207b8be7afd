/*
 * Hands a form request to the opener if one is set, otherwise to the game's form manager, if there
 * is one.
 */
#include "game/staff/StaffForms.h"

#include "engine/ui/UIManager.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/UIExtension.h"

namespace game {

void StaffForms::OpenUIForm(std::string_view formName, int userData) {
  if (s_opener) return s_opener(formName, userData);
  if (engine::UIManager* ui = GameEntry::Services().ui)
    UIExtension::OpenUIForm(*ui, formName, userData);
}

}  // namespace game
