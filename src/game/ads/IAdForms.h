#pragma once

#include <string_view>

namespace game {

// What the ads need from the UI form layer: whether a group shows a form (the pacing waits
// while the "Middle" group is busy), opening a form by name ("ask_buy_noads") and the toast
// form ("show_msg"). The form layer implements it and registers it with AdForms::Set.
class IAdForms {
 public:
  virtual ~IAdForms() = default;

  virtual bool HasFormInGroup(std::string_view groupName) const = 0;
  virtual void OpenUIForm(std::string_view formName) = 0;
  virtual void ShowMsg(std::string_view text, float seconds) = 0;
};

}  // namespace game
