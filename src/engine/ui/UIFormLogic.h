#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup;
class UIGroup;
class UIManager;

// The behaviour of a UI form opened through the UIManager: a component on the form layout's
// root object (the layout file names it, e.g. {"type": "UIFormLogic"} or a game's own form
// type). The manager drives it:
//   OnInit(userData)          once per instance, on its first open (a cached instance that is
//                             opened again gets none);
//   OnOpen(userData)          each open, the object active by then;
//   OnDepthChanged(groupDepth, depthInGroup)   after the open and whenever the group's depth
//                             or the form's place in its group changes (the bottom form of a
//                             group has depth 1);
//   OnCover / OnReveal        when another form opens over it / the last one over it closes;
//   OnPause / OnResume        when a form over it pauses covered forms (a paused form gets no
//                             OnUpdate and no pointer events) / no longer does;
//   OnRefocus(userData)       when it is brought to the top of its group;
//   OnUpdate(elapse, realElapse)   every UIManager::Update while open and not paused;
//   OnClose(isShutdown, userData)  on close; the object is deactivated and cached right after.
// Overrides call the base versions.
//
// States: PlayState("Show") fades the form in (alpha 0 -> 1 through a CanvasGroup on the root,
// added when missing, and scale kHiddenScale -> 1 of the root's own scale) over kShowSeconds;
// PlayState("Hide") plays it backwards over kHideSeconds. Both run on unscaled time, so they
// also play while the game is paused, and call their completion once at the end. A new state
// replaces a playing one (whose completion then never runs); closing the form stops it and
// restores the root's alpha and scale.
class UIFormLogic : public Component {
 public:
  static constexpr float kShowSeconds = 0.2f;
  static constexpr float kHideSeconds = 0.15f;
  static constexpr float kHiddenScale = 0.9f;

  int SerialId() const { return m_serialId; }
  const std::string& UIFormAssetName() const { return m_assetName; }
  UIGroup* GetUIGroup() const { return m_group; }
  UIManager* Manager() const { return m_manager; }
  int DepthInUIGroup() const { return m_depthInGroup; }
  bool PauseCoveredUIForm() const { return m_pauseCovered; }
  // Between OnOpen and OnClose.
  bool Available() const { return m_open; }
  bool IsPaused() const { return m_paused; }
  bool IsCovered() const { return m_covered; }

  // "Show" or "Hide" (false, logged, for another name). Completes at once, calling
  // onComplete, when the manager has no tween manager.
  bool PlayState(std::string_view state, std::function<void()> onComplete = {});
  bool IsPlayingState() const { return m_stateTween.IsActive(); }
  // Closes this form through its manager (nothing when it is not open).
  void Close(std::any userData = {});

  virtual void OnInit(const std::any& userData);
  virtual void OnOpen(const std::any& userData);
  virtual void OnClose(bool isShutdown, const std::any& userData);
  virtual void OnPause();
  virtual void OnResume();
  virtual void OnCover();
  virtual void OnReveal();
  virtual void OnRefocus(const std::any& userData);
  virtual void OnUpdate(float elapseSeconds, float realElapseSeconds);
  virtual void OnDepthChanged(int uiGroupDepth, int depthInUIGroup);

  void OnDestroy() override;

 private:
  friend class UIManager;
  friend class UIGroup;

  CanvasGroup& StateGroup();
  void ApplyState(bool showing, float progress);
  // Stops a playing state and puts the root back at full alpha and its own scale.
  void ResetState();

  int m_serialId = 0;
  std::string m_assetName;
  UIManager* m_manager = nullptr;  // the manager tells its forms when it goes
  UIGroup* m_group = nullptr;
  int m_depthInGroup = 0;
  int m_appliedGroupDepth = 0;
  bool m_depthApplied = false;
  bool m_pauseCovered = false;
  bool m_initialized = false;
  bool m_open = false;
  bool m_paused = false;
  bool m_covered = false;
  Vector3 m_restScale{1.0f, 1.0f, 1.0f};
  Tween m_stateTween;
  float m_stateProgress = 0.0f;
};

}  // namespace engine
