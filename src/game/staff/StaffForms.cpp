#include "game/staff/StaffForms.h"

#include "engine/core/Log.h"

namespace game {

void StaffForms::OpenUIForm(std::string_view formName, int userData) {
  if (!s_opener) {
    engine::Log::Info("staff: no form layer yet; the form \"{}\" ({}) would open", formName,
                      userData);
    return;
  }
  s_opener(formName, userData);
}

}  // namespace game
