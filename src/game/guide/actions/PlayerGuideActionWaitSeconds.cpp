/*
 * Counts down frame time from a value read once in OnStart.
 */
#include "game/guide/actions/PlayerGuideActionWaitSeconds.h"

#include "engine/bt/PortBinder.h"

namespace game {

void PlayerGuideActionWaitSeconds::DeclarePorts(engine::bt::PortBinder& p) {
  p.Input("seconds", seconds);
}

void PlayerGuideActionWaitSeconds::OnStart() {
  m_left = seconds.get();
}

engine::bt::TaskStatus PlayerGuideActionWaitSeconds::OnUpdate() {
  // With 1.0 s and frames of 0.4 s, the third update reaches -0.2 and succeeds.
  m_left -= deltaTime();
  return m_left <= 0.0f ? engine::bt::TaskStatus::Success : engine::bt::TaskStatus::Running;
}

}  // namespace game
