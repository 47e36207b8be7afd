/*
 * Follows a path of corners on the ground plane, ignoring height; m_next only moves forward until
 * SetPath or Clear resets it, so a passed corner is not returned to.
 */
#include "game/autopilot/AutopilotSteering.h"

#include <cmath>

namespace game {

engine::Vector2 AutopilotSteering::DirectionTo(const engine::Vector3& from,
                                               const engine::Vector3& to) {
  const engine::Vector2 d(to.x - from.x, to.z - from.z);
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  // Avoids dividing by a length of zero or nearly so.
  if (length <= 1e-5f) return engine::Vector2(0.0f);
  return d / length;
}

float AutopilotSteering::GroundDistance(const engine::Vector3& a, const engine::Vector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

void AutopilotSteering::SetPath(const std::vector<engine::Vector3>& corners) {
  m_corners.assign(corners.begin(), corners.end());
  m_next = 0;
}

void AutopilotSteering::Clear() {
  m_corners.clear();
  m_next = 0;
}

engine::Vector2 AutopilotSteering::Steer(const engine::Vector3& pos) {
  // A loop, so several corners within reach are passed in one call.
  while (m_next < m_corners.size() && GroundDistance(pos, m_corners[m_next]) <= kCornerRadius)
    ++m_next;
  if (m_next >= m_corners.size()) return engine::Vector2(0.0f);
  return DirectionTo(pos, m_corners[m_next]);
}

}  // namespace game
