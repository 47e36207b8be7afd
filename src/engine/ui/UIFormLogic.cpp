/*
 * Supplies empty lifecycle hooks for forms to override and plays the Show and Hide transitions of
 * a form's root. PlayState drives one tweened progress from 0 to 1, and ApplyState turns it into
 * alpha and scale for either direction. The tween's callbacks hold a raw pointer to the form, so
 * it is killed before a new state, on reset and on destruction.
 */
#include "engine/ui/UIFormLogic.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIManager.h"

namespace engine {

void UIFormLogic::OnInit(const std::any& /*userData*/) {}
void UIFormLogic::OnOpen(const std::any& /*userData*/) {}
void UIFormLogic::OnClose(bool /*isShutdown*/, const std::any& /*userData*/) {}
void UIFormLogic::OnPause() {}
void UIFormLogic::OnResume() {}
void UIFormLogic::OnCover() {}
void UIFormLogic::OnReveal() {}
void UIFormLogic::OnRefocus(const std::any& /*userData*/) {}
void UIFormLogic::OnUpdate(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}
void UIFormLogic::OnDepthChanged(int /*uiGroupDepth*/, int /*depthInUIGroup*/) {}

void UIFormLogic::Close(std::any userData) {
  if (m_manager && m_open) m_manager->CloseUIForm(this, std::move(userData));
}

CanvasGroup& UIFormLogic::StateGroup() {
  if (auto* group = GetComponent<CanvasGroup>()) return *group;
  return *gameObject()->AddComponent<CanvasGroup>();
}

void UIFormLogic::ApplyState(bool showing, float progress) {
  // Hide mirrors the progress: at 0.25 shown is 0.75, giving alpha 0.75 and 0.9 + 0.1 * 0.75 =
  // 0.975 of the resting scale.
  const float shown = showing ? progress : 1.0f - progress;
  StateGroup().SetAlpha(shown);
  transform()->SetLocalScale(m_restScale * (kHiddenScale + (1.0f - kHiddenScale) * shown));
}

bool UIFormLogic::PlayState(std::string_view state, std::function<void()> onComplete) {
  const bool showing = state == "Show";
  if (!showing && state != "Hide") {
    Log::EngineError("UI form '{}': no state named '{}' (the states are Show and Hide)",
                     m_assetName, state);
    return false;
  }
  m_stateTween.Kill();
  m_stateProgress = 0.0f;
  // The starting look is applied now, not left to the tween's first step.
  ApplyState(showing, 0.0f);
  TweenManager* tweens = m_manager ? m_manager->Tweens() : nullptr;
  if (!tweens) {
    // With no tweens to run, the form jumps to its end look before the completion is called.
    ApplyState(showing, 1.0f);
    if (onComplete) onComplete();
    return true;
  }
  m_stateTween = tweens
                     ->TweenFloat([this] { return m_stateProgress; },
                                  [this, showing](const float& p) {
                                    m_stateProgress = p;
                                    ApplyState(showing, p);
                                  },
                                  1.0f, showing ? kShowSeconds : kHideSeconds)
                     .SetEase(Ease::OutQuad)
                     .SetUpdate(TweenUpdateMode::Unscaled)
                     .SetTarget(this)
                     .OnComplete(std::move(onComplete));
  return true;
}

void UIFormLogic::ResetState() {
  m_stateTween.Kill();
  // Looks the group up directly, since StateGroup would add one to a form that has none.
  if (auto* group = GetComponent<CanvasGroup>()) group->SetAlpha(1.0f);
  transform()->SetLocalScale(m_restScale);
}

void UIFormLogic::OnDestroy() {
  m_stateTween.Kill();
  if (m_manager) m_manager->Forget(this);
}

}  // namespace engine
