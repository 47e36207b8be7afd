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
  m_events = GameEntry::Services().event;
  if (m_events)
    m_events->Subscribe(PlayerEntityGetCoffeeEvent::EventId, this,
                        &PlayerGuideActionWaitGetCoffee::OnEvent);
}

void PlayerGuideActionWaitGetCoffee::OnEvent(void*, const PlayerEntityGetCoffeeEvent&) {
  bGet = true;
}

engine::bt::TaskStatus PlayerGuideActionWaitGetCoffee::OnUpdate() {
  return bGet ? engine::bt::TaskStatus::Success : engine::bt::TaskStatus::Running;
}

void PlayerGuideActionWaitGetCoffee::OnEnd() {
  if (m_events)
    m_events->Unsubscribe(PlayerEntityGetCoffeeEvent::EventId, this,
                          &PlayerGuideActionWaitGetCoffee::OnEvent);
  m_events = nullptr;
}

}  // namespace game
