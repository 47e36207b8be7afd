#pragma once

#include <string_view>

namespace game {

// The staff stations' and maker staff's way to open a form by name with an integer argument
// (the area index): the lock-rest offer "event_lock_play", the stations' upgrade forms.
class StaffForms {
 public:
  static constexpr std::string_view kLockRestOfferForm = "event_lock_play";

  // Opens through UIExtension::OpenUIForm with the int as user data; nothing when the game has
  // no form manager.
  static void OpenUIForm(std::string_view formName, int userData);
};

}  // namespace game
