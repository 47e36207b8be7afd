#pragma once

#include <any>
#include <optional>
#include <string>
#include <string_view>

#include "engine/framework/Routine.h"

namespace engine {
class CanvasGroup;
class Slider;
class UIManager;
}  // namespace engine

namespace game {

// The game's way to open forms by name: the form table ("Setting/UIFormCfg") says in which
// group and how a name opens. Also toasts and small per-frame fades.
class UIExtension {
 public:
  static constexpr std::string_view kMissingCfgError = "缺少uiFormCfg配置";
  static constexpr std::string_view kToastForm = "show_msg";

  // The serial id of the opened form, or none when the name is unknown (logged) or the form is
  // already open or loading and may not open twice. Only an open reports a page visit.
  static std::optional<int> OpenUIForm(engine::UIManager& uiComponent, std::string_view uiFormName,
                                       std::any userData = {});
  // True when that group exists and shows a form now.
  static bool HasShowingUIForm(const engine::UIManager& uiComponent, std::string_view uiGroupName);
  // Opens "show_msg" with the message and its duration.
  static std::optional<int> ShowMsg(engine::UIManager& uiComponent, std::string_view msg,
                                    float durtion = 2.0f);
  // The debug panel: there is none in this build, so showing does nothing and hiding has
  // nothing to hide.
  static void ShowGM(engine::UIManager& uiComponent);
  static void HideGM(engine::UIManager& uiComponent);

  // Per-frame routines for the caller to run (GameEntry::Routines().Start): the value moves
  // linearly from where it is to the target over `duration` seconds of scaled time and ends
  // exactly at the target; a target that goes away ends the routine.
  static engine::Routine FadeToAlpha(engine::CanvasGroup* canvasGroup, float alpha, float duration);
  static engine::Routine SmoothValue(engine::Slider* slider, float value, float duration);
};

}  // namespace game
