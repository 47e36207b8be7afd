#pragma once

#include <functional>
#include <string_view>

namespace game {

// The staff stations' and maker staff's way to open a form by name with an integer argument
// (the area index): the lock-rest offer "event_lock_play", the stations' upgrade forms.
class StaffForms {
 public:
  static constexpr std::string_view kLockRestOfferForm = "event_lock_play";

  // Opens through UIExtension::OpenUIForm with the int as user data; nothing when the game has
  // no form manager. An opener set here (tests that watch what would open) takes its place.
  static void OpenUIForm(std::string_view formName, int userData);

  using Opener = std::function<void(std::string_view formName, int userData)>;
  static void SetOpener(Opener opener) { s_opener = std::move(opener); }

 private:
  static inline Opener s_opener;
};

}  // namespace game
