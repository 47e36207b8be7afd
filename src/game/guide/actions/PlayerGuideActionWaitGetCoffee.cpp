/*
 * Holds the graph until a coffee pick-up event arrives. OnEvent only sets a flag, and OnUpdate
 * turns it into Success the next time it runs.
 */
#include "game/guide/actions/PlayerGuideActionWaitGetCoffee.h"

#include "engine/bt/PortBinder.h"
#include "engine/framework/EventPool.h"
#include "game/player/PlayerEntityGetCoffeeEvent.h"
#include "game/procedure/GameEntry.h"

namespace game {

void PlayerGuideActionWaitGetCoffee::DeclarePorts(engine::bt::PortBinder& p) {
  (void)p;
}

void PlayerGuideActionWaitGetCoffee::OnStart() {
  // With no event pool nothing is subscribed, so the task stays Running.
  m_events = GameEntry::Services().event;
  if (m_events)
    m_events->Subscribe(PlayerEntityGetCoffeeEvent::EventId, this,
                        &PlayerGuideActionWaitGetCoffee::OnEvent);
}

void PlayerGuideActionWaitGetCoffee::OnEvent(void*, const PlayerEntityGetCoffeeEvent&) {
  // The event's content is not looked at: the first one received ends the wait.
  bGet = true;
}

engine::bt::TaskStatus PlayerGuideActionWaitGetCoffee::OnUpdate() {
  return bGet ? engine::bt::TaskStatus::Success : engine::bt::TaskStatus::Running;
}

void PlayerGuideActionWaitGetCoffee::OnEnd() {
  // The pool may have gone first (a game shutting down): only the live one is told.
  if (m_events && m_events == GameEntry::Services().event)
    m_events->Unsubscribe(PlayerEntityGetCoffeeEvent::EventId, this,
                          &PlayerGuideActionWaitGetCoffee::OnEvent);
  // Once cleared, the destructor's call to OnEnd does not unsubscribe a second time.
  m_events = nullptr;
}

PlayerGuideActionWaitGetCoffee::~PlayerGuideActionWaitGetCoffee() {
  OnEnd();
}

}  // namespace game
