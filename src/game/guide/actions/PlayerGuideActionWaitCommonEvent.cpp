/*
 * Holds the graph until a matching event arrives: OnStart subscribes, OnEvent sets a flag,
 * OnUpdate polls it and OnEnd unsubscribes.
 */
#include "game/guide/actions/PlayerGuideActionWaitCommonEvent.h"

#include "engine/bt/PortBinder.h"
#include "engine/framework/EventPool.h"
#include "game/player/GameCommonEvent.h"
#include "game/procedure/GameEntry.h"

namespace game {

void PlayerGuideActionWaitCommonEvent::DeclarePorts(engine::bt::PortBinder& p) {
  p.RequiredInput("eventName", eventName);
}

void PlayerGuideActionWaitCommonEvent::OnStart() {
  // The pool is remembered so that OnEnd can tell whether it is still the current one.
  m_events = GameEntry::Services().event;
  if (m_events)
    m_events->Subscribe(GameCommonEvent::EventId, this, &PlayerGuideActionWaitCommonEvent::OnEvent);
}

void PlayerGuideActionWaitCommonEvent::OnEvent(void*, const GameCommonEvent& e) {
  // Other names share this event id, so they are ignored and the wait goes on.
  if (e.EventName != eventName.get()) return;
  bFinish = true;
}

engine::bt::TaskStatus PlayerGuideActionWaitCommonEvent::OnUpdate() {
  return bFinish ? engine::bt::TaskStatus::Success : engine::bt::TaskStatus::Running;
}

void PlayerGuideActionWaitCommonEvent::OnEnd() {
  // The pool may have gone first (a game shutting down): only the live one is told.
  if (m_events && m_events == GameEntry::Services().event)
    m_events->Unsubscribe(GameCommonEvent::EventId, this,
                          &PlayerGuideActionWaitCommonEvent::OnEvent);
  // Makes a second OnEnd harmless, as happens when the destructor follows a normal end.
  m_events = nullptr;
}

PlayerGuideActionWaitCommonEvent::~PlayerGuideActionWaitCommonEvent() {
  OnEnd();
}

}  // namespace game
