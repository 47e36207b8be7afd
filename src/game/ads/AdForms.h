#pragma once

#include <string_view>

namespace game {

class IAdForms;

// The ads' door to the UI forms. Until the form layer registers itself, no group counts as
// showing a form, and what would open is only logged.
class AdForms {
 public:
  // The UI group whose forms hold back the interstitial pacing.
  static constexpr std::string_view kPacingGroup = "Middle";
  // The no-ads offer, opened after the first interstitial ever.
  static constexpr std::string_view kAskBuyNoAdsForm = "ask_buy_noads";

  // `forms` must stay valid until it is replaced or cleared with nullptr.
  static void Set(IAdForms* forms) { s_forms = forms; }
  static IAdForms* Get() { return s_forms; }

  static bool HasFormInGroup(std::string_view groupName);
  static void OpenUIForm(std::string_view formName);
  // A toast ("show_msg") with `text` for `seconds`.
  static void ShowMsg(std::string_view text, float seconds);

 private:
  static inline IAdForms* s_forms = nullptr;
};

}  // namespace game
