#pragma once

#include <functional>
#include <string_view>

namespace game {

// The staff's door to the UI forms: opening a form by name with an integer argument (the
// lock-rest offer "event_lock_play" with the area index). Until the form layer sets an
// opener, what would open is only logged.
class StaffForms {
 public:
  static constexpr std::string_view kLockRestOfferForm = "event_lock_play";

  using Opener = std::function<void(std::string_view formName, int userData)>;
  static void SetOpener(Opener opener) { s_opener = std::move(opener); }
  static void OpenUIForm(std::string_view formName, int userData);

 private:
  static inline Opener s_opener;
};

}  // namespace game
