/*
 * Forwards form requests to the object held in s_forms. While none is set, a query answers false
 * and a request is logged and dropped; it is not kept for a later Set.
 */
#include "game/ads/AdForms.h"

#include "engine/core/Log.h"
#include "game/ads/IAdForms.h"

namespace game {

bool AdForms::HasFormInGroup(std::string_view groupName) {
  // The null test must stay first, as && then skips the call on an unset pointer.
  return s_forms != nullptr && s_forms->HasFormInGroup(groupName);
}

void AdForms::OpenUIForm(std::string_view formName) {
  if (s_forms == nullptr) {
    engine::Log::Info("ads: no form layer yet; the form \"{}\" would open", formName);
    return;
  }
  s_forms->OpenUIForm(formName);
}

void AdForms::ShowMsg(std::string_view text, float seconds) {
  if (s_forms == nullptr) {
    engine::Log::Info("ads: no form layer yet; show_msg would show \"{}\" for {} s", text, seconds);
    return;
  }
  s_forms->ShowMsg(text, seconds);
}

}  // namespace game
