#pragma once

#include <deque>
#include <vector>

#include "PlayerData.pb.h"
#include "engine/framework/EventPool.h"
#include "game/guide/GuideStartRules.h"
#include "game/playerdata/IPlayerDataMgr.h"

namespace game {

class PosUnlockEvent;
class AreaUnlockEvent;
class CameraFollowTypeChangedEvent;
class MakerStaffNeedCoffeeEvent;
class AdInterstitialCloseEvent;

// Data manager of the record's guideData and the tutorial's progress: which guides are
// finished (saved), which one runs and which wait their turn (kept only while the app runs).
// It watches unlocks, area openings and staff needing coffee, queues the guides whose start
// conditions hold, and starts them one at a time while the camera shows its normal view.
// At most one guide runs; a type is never both running and queued, never queued twice, and
// never queued or run once finished.
class GuideDataMgr : public IPlayerDataMgr {
 public:
  // Seconds between a condition holding and the trigger, for the guides that wait.
  static constexpr float kUnlockArea1Delay = 3.0f;
  static constexpr float kAddStaffDelay = 15.0f;

  // Works on `guideData` in place; it must outlive the manager. Subscribes to its events when
  // an event pool exists.
  explicit GuideDataMgr(Msg::GuideData& guideData);
  ~GuideDataMgr() override;
  // Stops listening and drops the pending delays, while the event pool and the tweens still
  // exist (PlayerDataMgr::UnInit); the destructor does it otherwise.
  void UnInit();
  GuideDataMgr(const GuideDataMgr&) = delete;
  GuideDataMgr& operator=(const GuideDataMgr&) = delete;

  // Makes the map registry's guide requests (NewBie at map build) come here, until the
  // manager goes.
  void BecomeGuideTrigger();

  bool IsFinishGuide(Msg::GuideType guideType) const;
  // Queues the guide unless it is finished, queued or running, then tries to start one.
  void CheckTriggerGuide(Msg::GuideType guideType);
  // Starts the first queued guide when none runs and the camera shows its normal view:
  // it becomes currActiveGuideType and GuideStartEvent is raised (queued).
  void CheckExecuteNextGuide();
  // Appends the type to the finished list and marks the record dirty.
  void FinishGuideType(Msg::GuideType guideType);
  // Frees the active slot and starts the next queued guide; the argument is not consulted.
  void UnActiveGuide(Msg::GuideType guideType);
  // Forgets every finished guide and asks for a save in the next frame (cheat panel).
  void ClearGuideData();

  const Msg::GuideData& guideData() const { return m_guideData; }
  Msg::GuideType currActiveGuideType = Msg::None;
  std::deque<Msg::GuideType> queueWaitExecuteGuide;
  bool IsQueued(Msg::GuideType guideType) const;

  bool BDirty() const override { return m_bDirty; }
  void BDirty(bool value) override { m_bDirty = value; }
  bool BNowSave() const override { return m_bNowSave; }
  void BNowSave(bool value) override { m_bNowSave = value; }

  // Event handlers (public for the script bridge and tests that raise nothing).
  void OnPosUnlockEvent(void* sender, const PosUnlockEvent& e);
  // The unlock rules on what the event's position and the map show (the event reads them).
  void OnPosUnlock(const GuideStartRules::PosUnlockFacts& facts);
  void OnAreaUnlockEvent(void* sender, const AreaUnlockEvent& e);
  void OnCameraFollowTypeChangedEvent(void* sender, const CameraFollowTypeChangedEvent& e);
  void OnMakerStaffNeedCoffeeEvent(void* sender, const MakerStaffNeedCoffeeEvent& e);
  void OnAdInterstitialCloseEvent(void* sender, const AdInterstitialCloseEvent& e);

 private:
  // CheckTriggerGuide after `seconds`, on a value tween; the conditions are not tested again.
  void TriggerAfter(Msg::GuideType guideType, float seconds);
  static bool CameraShowsNormalView();
  void Subscribe();
  void Unsubscribe();

  Msg::GuideData& m_guideData;
  bool m_bDirty = false;
  bool m_bNowSave = false;
  engine::EventPool* m_events = nullptr;
  static inline GuideDataMgr* s_triggerOwner = nullptr;
  // What the delay tweens animate (their value is not used).
  std::vector<float> m_delayValues;
};

}  // namespace game
