/*
 * Spaces samples by their count, so no separate next-step field can drift.
 */
#include "game/autopilot/SimTimeline.h"

namespace game {

SimTimeline::SimTimeline(double stepSeconds)
    : m_step(stepSeconds > 0.0 ? stepSeconds : kDefaultStepSeconds) {}

double SimTimeline::NextTime() const {
  return static_cast<double>(m_samples.size() + 1) * m_step;
}

bool SimTimeline::Due(double now) const {
  return now + kTolerance >= NextTime();
}

// Each push advances NextTime: step 10, now 25, no samples yet records 10 and 20.
void SimTimeline::Record(double now, int gold, int totalGold, int positions) {
  while (Due(now)) m_samples.push_back({NextTime(), gold, totalGold, positions});
}

}  // namespace game
