/*
 * Holds the graph until a coffee hand-over event arrives. The handler raises a flag that OnUpdate
 * polls, and the subscription is dropped by OnEnd or, at the latest, by the destructor.
 */
#include "game/guide/actions/PlayerGuideActionWaitGiveCoffee.h"

#include "engine/bt/PortBinder.h"
#include "engine/framework/EventPool.h"
#include "game/map/EntityLogic.h"
#include "game/player/PlayerEntityGiveCoffeeEvent.h"
#include "game/procedure/GameEntry.h"

namespace game {

void PlayerGuideActionWaitGiveCoffee::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("sharedEntityLogic", sharedEntityLogic);
}

void PlayerGuideActionWaitGiveCoffee::OnStart() {
  // Kept for OnEnd, which must unsubscribe from the same pool that was subscribed to here.
  m_events = GameEntry::Services().event;
  if (m_events)
    m_events->Subscribe(PlayerEntityGiveCoffeeEvent::EventId, this,
                        &PlayerGuideActionWaitGiveCoffee::OnEvent);
}

void PlayerGuideActionWaitGiveCoffee::OnEvent(void*, const PlayerEntityGiveCoffeeEvent&) {
  // Neither sender nor event is compared with the shared port, so the first hand-over counts.
  bGive = true;
}

engine::bt::TaskStatus PlayerGuideActionWaitGiveCoffee::OnUpdate() {
  return bGive ? engine::bt::TaskStatus::Success : engine::bt::TaskStatus::Running;
}

void PlayerGuideActionWaitGiveCoffee::OnEnd() {
  // The pool may have gone first (a game shutting down): only the live one is told.
  if (m_events && m_events == GameEntry::Services().event)
    m_events->Unsubscribe(PlayerEntityGiveCoffeeEvent::EventId, this,
                          &PlayerGuideActionWaitGiveCoffee::OnEvent);
  // Lets OnEnd run again from the destructor without effect.
  m_events = nullptr;
}

PlayerGuideActionWaitGiveCoffee::~PlayerGuideActionWaitGiveCoffee() {
  OnEnd();
}

}  // namespace game
