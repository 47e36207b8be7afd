/*
 * Decides when tutorial guides start and remembers which are finished. Events and the map's
 * trigger hook lead to CheckTriggerGuide, directly or after a tween delay, and it filters repeats
 * and queues the type. CheckExecuteNextGuide then moves the front of the queue into the single
 * active slot and announces it. A guide held back by a busy slot or a special camera view is tried
 * again when UnActiveGuide frees the slot, the camera type changes or another guide is queued.
 * Only the finished list is written to the record.
 */
#include "game/playerdata/GuideDataMgr.h"

#include <algorithm>

#include "engine/tween/TweenManager.h"
#include "game/ads/AdInterstitialCloseEvent.h"
#include "game/camera/CameraFollow.h"
#include "game/camera/CameraFollowTypeChangedEvent.h"
#include "game/guide/GuideStartRules.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/workstations/MakerStaffNeedCoffeeEvent.h"
#include "game/playerdata/AreaUnlockEvent.h"
#include "game/playerdata/GuideStartEvent.h"
#include "game/playerdata/PosUnlockEvent.h"
#include "game/procedure/GameEntry.h"

namespace game {

GuideDataMgr::GuideDataMgr(Msg::GuideData& guideData) : m_guideData(guideData) {
  Subscribe();
}

GuideDataMgr::~GuideDataMgr() {
  UnInit();
}

void GuideDataMgr::UnInit() {
  // m_events also serves as the sign that the manager is still connected. Unsubscribe sets it to
  // null, so when the destructor calls UnInit a second time it no longer asks for the tween
  // manager.
  if (m_events)
    if (engine::TweenManager* tweens = GameEntry::Services().tween) tweens->KillAll(this);
  Unsubscribe();
}

void GuideDataMgr::Subscribe() {
  // The pool is remembered so that Unsubscribe goes to the same one that was subscribed to.
  m_events = GameEntry::Services().event;
  if (!m_events) return;
  m_events->Subscribe(PosUnlockEvent::EventId, this, &GuideDataMgr::OnPosUnlockEvent);
  m_events->Subscribe(AreaUnlockEvent::EventId, this, &GuideDataMgr::OnAreaUnlockEvent);
  m_events->Subscribe(CameraFollowTypeChangedEvent::EventId, this,
                      &GuideDataMgr::OnCameraFollowTypeChangedEvent);
  m_events->Subscribe(MakerStaffNeedCoffeeEvent::EventId, this,
                      &GuideDataMgr::OnMakerStaffNeedCoffeeEvent);
  m_events->Subscribe(AdInterstitialCloseEvent::EventId, this,
                      &GuideDataMgr::OnAdInterstitialCloseEvent);
}

void GuideDataMgr::BecomeGuideTrigger() {
  // The hook captures this manager, so it must be removed before the manager dies; s_triggerOwner
  // records whose hook is installed.
  MapEntityMgr::SetGuideTrigger([this](Msg::GuideType type) { CheckTriggerGuide(type); });
  s_triggerOwner = this;
}

void GuideDataMgr::Unsubscribe() {
  // A newer manager (a reload) may have taken the hook over already.
  if (s_triggerOwner == this) {
    MapEntityMgr::SetGuideTrigger({});
    s_triggerOwner = nullptr;
  }
  if (!m_events) return;
  m_events->Unsubscribe(PosUnlockEvent::EventId, this, &GuideDataMgr::OnPosUnlockEvent);
  m_events->Unsubscribe(AreaUnlockEvent::EventId, this, &GuideDataMgr::OnAreaUnlockEvent);
  m_events->Unsubscribe(CameraFollowTypeChangedEvent::EventId, this,
                        &GuideDataMgr::OnCameraFollowTypeChangedEvent);
  m_events->Unsubscribe(MakerStaffNeedCoffeeEvent::EventId, this,
                        &GuideDataMgr::OnMakerStaffNeedCoffeeEvent);
  m_events->Unsubscribe(AdInterstitialCloseEvent::EventId, this,
                        &GuideDataMgr::OnAdInterstitialCloseEvent);
  m_events = nullptr;
}

bool GuideDataMgr::IsFinishGuide(Msg::GuideType guideType) const {
  const auto& list = m_guideData.listfinishguide();
  return std::find(list.begin(), list.end(), static_cast<int>(guideType)) != list.end();
}

bool GuideDataMgr::IsQueued(Msg::GuideType guideType) const {
  return std::find(queueWaitExecuteGuide.begin(), queueWaitExecuteGuide.end(), guideType) !=
         queueWaitExecuteGuide.end();
}

void GuideDataMgr::CheckTriggerGuide(Msg::GuideType guideType) {
  // Callers may ask repeatedly without harm: a type that is finished, waiting or running is
  // dropped here, and None never enters the queue, where it would look like a free slot once
  // started.
  if (guideType == Msg::None || IsFinishGuide(guideType) || IsQueued(guideType) ||
      currActiveGuideType == guideType)
    return;
  queueWaitExecuteGuide.push_back(guideType);
  CheckExecuteNextGuide();
}

bool GuideDataMgr::CameraShowsNormalView() {
  // Without a follow camera (headless tools) there is no special view to wait for.
  const CameraFollow* camera = CameraFollow::Instance();
  return !camera || camera->CurrInfoType == InfoType::Nor;
}

void GuideDataMgr::CheckExecuteNextGuide() {
  if (currActiveGuideType != Msg::None) return;
  if (queueWaitExecuteGuide.empty() || !CameraShowsNormalView()) return;
  // The slot is taken before the event is fired, and even when there is no event pool. A further
  // request for the same type is therefore refused while the queued event is still on its way.
  currActiveGuideType = queueWaitExecuteGuide.front();
  queueWaitExecuteGuide.pop_front();
  if (engine::EventPool* events = GameEntry::Services().event) {
    auto* start = GuideStartEvent::Create();
    start->guideType = currActiveGuideType;
    events->Fire(this, start);
  }
}

void GuideDataMgr::FinishGuideType(Msg::GuideType guideType) {
  if (IsFinishGuide(guideType)) return;
  // Finishing does not free the active slot. Until UnActiveGuide is called, the guide still counts
  // as running and the queue stays blocked.
  m_guideData.add_listfinishguide(guideType);
  m_bDirty = true;
}

void GuideDataMgr::UnActiveGuide(Msg::GuideType) {
  currActiveGuideType = Msg::None;
  CheckExecuteNextGuide();
}

void GuideDataMgr::ClearGuideData() {
  // Only the saved list is emptied; the running guide and the waiting queue are left as they are.
  m_guideData.clear_listfinishguide();
  m_bDirty = true;
  m_bNowSave = true;
}

void GuideDataMgr::TriggerAfter(Msg::GuideType guideType, float seconds) {
  engine::TweenManager* tweens = GameEntry::Services().tween;
  if (!tweens) return CheckTriggerGuide(guideType);
  m_delayValues.push_back(0.0f);
  // The tween callbacks keep an index instead of a pointer, because a later push_back may move the
  // vector's storage. Slots are not removed after use, so the indexes of running tweens stay
  // valid.
  const size_t slot = m_delayValues.size() - 1;
  tweens
      ->TweenFloat([this, slot] { return m_delayValues[slot]; },
                   [this, slot](const float& v) { m_delayValues[slot] = v; }, 1.0f, seconds)
      .SetTarget(this)
      .OnComplete([this, guideType] { CheckTriggerGuide(guideType); });
}

void GuideDataMgr::OnPosUnlockEvent(void*, const PosUnlockEvent& e) {
  OnPosUnlock(GuideStartRules::ReadFacts(e.posId));
}

void GuideDataMgr::OnPosUnlock(const GuideStartRules::PosUnlockFacts& facts) {
  for (const GuideStartRules::Ask& ask : GuideStartRules::ForPosUnlock(facts)) {
    if (IsFinishGuide(ask.guideType)) continue;
    // A delay of 3 starts a tween of three seconds, while 0 queues the guide within this call.
    // After a delay CheckTriggerGuide looks at the finished list again, so a guide completed
    // meanwhile does not start.
    if (ask.delaySeconds > 0.0f)
      TriggerAfter(ask.guideType, ask.delaySeconds);
    else
      CheckTriggerGuide(ask.guideType);
  }
}

void GuideDataMgr::OnAreaUnlockEvent(void*, const AreaUnlockEvent& e) {
  if (GuideStartRules::RestPosOnAreaUnlock(e.areaIndex, e.bAdv)) CheckTriggerGuide(Msg::RestPos);
}

void GuideDataMgr::OnCameraFollowTypeChangedEvent(void*, const CameraFollowTypeChangedEvent&) {
  // The event's content is not needed, since the check reads the current view from the camera
  // itself.
  CheckExecuteNextGuide();
}

void GuideDataMgr::OnMakerStaffNeedCoffeeEvent(void*, const MakerStaffNeedCoffeeEvent&) {
  // This may arrive many times; once the guide is finished, further events have no effect.
  CheckTriggerGuide(Msg::CarryCoffee);
}

// Interstitial ads leave the tutorial alone; the subscription only mirrors the other managers.
void GuideDataMgr::OnAdInterstitialCloseEvent(void*, const AdInterstitialCloseEvent&) {}

}  // namespace game
