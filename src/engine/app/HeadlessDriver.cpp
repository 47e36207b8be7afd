#include "engine/app/HeadlessDriver.h"

#include <cmath>

#include "engine/app/Application.h"

namespace engine {

HeadlessDriver::HeadlessDriver(Application& app, float dt)
    : m_app(app), m_dt(std::isfinite(dt) && dt > 0.0f ? dt : kDefaultDt) {}

int64_t HeadlessDriver::RunFrames(int64_t frames) {
  int64_t run = 0;
  while (run < frames && !m_app.IsQuitting()) {
    m_app.Frame(m_dt);
    ++run;
  }
  return run;
}

int64_t HeadlessDriver::RunSeconds(double seconds) {
  if (!(seconds > 0.0)) return 0;
  // Counted in frames, not by summing floats, so long runs do not drift.
  const auto frames = static_cast<int64_t>(std::ceil(seconds / m_dt - 1e-6));
  return RunFrames(frames);
}

}  // namespace engine
