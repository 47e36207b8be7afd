#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Math.h"

namespace game {

// Turns a corner path into joystick directions: the stick points at the next corner on the
// ground plane (x is world x, y is world z, as the player's move direction reads it), and a
// corner counts as passed once the player is within kCornerRadius of it.
class AutopilotSteering {
 public:
  static constexpr float kCornerRadius = 0.25f;

  // Unit ground direction from `from` to `to`; (0, 0) when they (nearly) coincide.
  static engine::Vector2 DirectionTo(const engine::Vector3& from, const engine::Vector3& to);
  static float GroundDistance(const engine::Vector3& a, const engine::Vector3& b);

  // Replaces the path (the vector keeps its storage).
  void SetPath(const std::vector<engine::Vector3>& corners);
  void Clear();
  bool HasPath() const { return m_next < m_corners.size(); }
  // The direction to steer in from `pos`, skipping corners already reached; (0, 0) once the
  // last corner is reached.
  engine::Vector2 Steer(const engine::Vector3& pos);
  size_t RemainingCorners() const { return m_corners.size() - m_next; }

 private:
  std::vector<engine::Vector3> m_corners;
  size_t m_next = 0;
};

}  // namespace game
