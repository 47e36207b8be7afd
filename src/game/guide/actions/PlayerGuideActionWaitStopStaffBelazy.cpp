/*
 * Holds the graph until an event reports that a staff member has stopped being lazy. OnStart
 * subscribes, the handler raises a flag, OnUpdate reads it, and OnEnd undoes the subscription.
 */
#include "game/guide/actions/PlayerGuideActionWaitStopStaffBelazy.h"

#include "engine/bt/PortBinder.h"
#include "engine/framework/EventPool.h"
#include "game/procedure/GameEntry.h"
#include "game/staff/MakerStaffStopBelazyEvent.h"

namespace game {

void PlayerGuideActionWaitStopStaffBelazy::DeclarePorts(engine::bt::PortBinder& p) {
  (void)p;
}

void PlayerGuideActionWaitStopStaffBelazy::OnStart() {
  // Without a pool there is no subscription, and OnUpdate keeps returning Running.
  m_events = GameEntry::Services().event;
  if (m_events)
    m_events->Subscribe(MakerStaffStopBelazyEvent::EventId, this,
                        &PlayerGuideActionWaitStopStaffBelazy::OnEvent);
}

void PlayerGuideActionWaitStopStaffBelazy::OnEvent(void*, const MakerStaffStopBelazyEvent&) {
  // Which staff member it was does not matter here, as the arguments are ignored.
  bStopBelazy = true;
}

engine::bt::TaskStatus PlayerGuideActionWaitStopStaffBelazy::OnUpdate() {
  return bStopBelazy ? engine::bt::TaskStatus::Success : engine::bt::TaskStatus::Running;
}

void PlayerGuideActionWaitStopStaffBelazy::OnEnd() {
  // The pool may have gone first (a game shutting down): only the live one is told.
  if (m_events && m_events == GameEntry::Services().event)
    m_events->Unsubscribe(MakerStaffStopBelazyEvent::EventId, this,
                          &PlayerGuideActionWaitStopStaffBelazy::OnEvent);
  // Marks the subscription as gone, so the destructor's OnEnd does nothing after a normal end.
  m_events = nullptr;
}

PlayerGuideActionWaitStopStaffBelazy::~PlayerGuideActionWaitStopStaffBelazy() {
  OnEnd();
}

}  // namespace game
