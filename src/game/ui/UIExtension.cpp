/*
 * Opens forms by name. OpenUIForm finds the name's row in the form table, turns down a second
 * instance where the row forbids it, and passes the row's path, group and pause flag to the UI
 * manager. ShowMsg wraps its text and duration as user data and takes the same path. The two fades
 * share one coroutine, MoveTo, and differ only in how they read and write the value.
 */
#include "game/ui/UIExtension.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/ObjectRef.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIGroup.h"
#include "engine/ui/UIManager.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/datatable/DataTableComponent.h"
#include "game/datatable/UIFormCfgAsset.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/show_msg_userdata.h"

namespace game {
namespace {

const UIFormCfg* FindCfg(std::string_view uiFormName) {
  // No table component, no loaded table and an unknown name all give null, so OpenUIForm logs them
  // alike.
  const DataTableComponent* tables = GameEntry::DataTable();
  const UIFormCfgAsset* forms = tables != nullptr ? tables->UIFormCfgAsset() : nullptr;
  return forms != nullptr ? forms->Find(uiFormName) : nullptr;
}

// A linear move from the current value to `target`, one step per frame of scaled time.
template <typename T, typename Get, typename Set>
engine::Routine MoveTo(engine::ObjectRef<T> target, float to, float duration, Get get, Set set) {
  if (!target) co_return;
  const float from = get(*target.get());
  float elapsed = 0.0f;
  // A duration of zero or less skips the loop, so nothing is divided by it and the target value is
  // set at once.
  while (elapsed < duration) {
    // Time is added before the value is set, so the first step already moves. From 0 to 1 over 0.5
    // s with frames of 0.2 s gives 0.4, 0.8, and then 1.2 clamped to 1.
    elapsed += engine::Time::deltaTime();
    // Fetched anew after each wait, since the object may have been destroyed in between.
    T* live = target.get();
    if (!live) co_return;
    set(*live, from + std::clamp(elapsed / duration, 0.0f, 1.0f) * (to - from));
    co_await engine::WaitFrame{};
  }
  // Sets `to` itself, as the interpolated end can be off by a rounding error.
  if (T* live = target.get()) set(*live, to);
}

}  // namespace

std::optional<int> UIExtension::OpenUIForm(engine::UIManager& uiComponent,
                                           std::string_view uiFormName, std::any userData) {
  const UIFormCfg* cfg = FindCfg(uiFormName);
  if (cfg == nullptr) {
    engine::Log::Error("{} {}", kMissingCfgError, uiFormName);
    return std::nullopt;
  }
  // Both are asked, so a second request made while the first is still loading is turned down too.
  // This case is not logged.
  if (!cfg->AllowMultiInstance &&
      (uiComponent.IsLoadingUIForm(cfg->AssetPath) || uiComponent.HasUIForm(cfg->AssetPath)))
    return std::nullopt;
  if (ZebSDKMgr::instance != nullptr) ZebSDKMgr::instance->LogPageVisit(std::string(uiFormName), 0);
  return uiComponent.OpenUIForm(cfg->AssetPath, cfg->UIGroupName, 0, cfg->PauseCoveredUIForm,
                                std::move(userData));
}

bool UIExtension::HasShowingUIForm(const engine::UIManager& uiComponent,
                                   std::string_view uiGroupName) {
  const engine::UIGroup* group = uiComponent.GetUIGroup(std::string(uiGroupName));
  return group != nullptr && group->CurrentUIForm() != nullptr;
}

std::optional<int> UIExtension::ShowMsg(engine::UIManager& uiComponent, std::string_view msg,
                                        float durtion) {
  show_msg_userdata data;
  data.msg = std::string(msg);
  data.durtion = durtion;
  // The toast obeys its table row like any other form: if the row forbids several instances, a
  // message sent while one is showing returns none.
  return OpenUIForm(uiComponent, kToastForm, std::move(data));
}

void UIExtension::ShowGM(engine::UIManager& /*uiComponent*/) {}

void UIExtension::HideGM(engine::UIManager& /*uiComponent*/) {}

engine::Routine UIExtension::FadeToAlpha(engine::CanvasGroup* canvasGroup, float alpha,
                                         float duration) {
  // The pointer becomes an ObjectRef here, before any wait, so the routine can notice when the
  // group goes away.
  return MoveTo(
      engine::ObjectRef<engine::CanvasGroup>(canvasGroup), alpha, duration,
      [](engine::CanvasGroup& g) { return g.alpha(); },
      [](engine::CanvasGroup& g, float a) { g.SetAlpha(a); });
}

engine::Routine UIExtension::SmoothValue(engine::Slider* slider, float value, float duration) {
  return MoveTo(
      engine::ObjectRef<engine::Slider>(slider), value, duration,
      [](engine::Slider& s) { return s.value(); },
      [](engine::Slider& s, float v) { s.SetValue(v); });
}

}  // namespace game
