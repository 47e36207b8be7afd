/*
 * Advances scaled and unscaled game time once per frame. BeginFrame updates the static state that
 * the getters read, so the frame times hold still between calls. With the real clock on,
 * realtimeSinceStartup instead measures from the last Reset or from program start.
 */
#include "engine/core/Time.h"

#include <chrono>
#include <cmath>

namespace engine {
namespace {
using Clock = std::chrono::steady_clock;
Clock::time_point g_start = Clock::now();
}  // namespace

float Time::realtimeSinceStartup() {
  if (!s_realClock) return static_cast<float>(s_simulatedReal);
  return std::chrono::duration<float>(Clock::now() - g_start).count();
}

void Time::setTimeScale(float scale) {
  // A negative or non-finite scale would run time backwards or poison every timer.
  s_timeScale = (std::isfinite(scale) && scale > 0.0f) ? scale : 0.0f;
}

void Time::setFixedDeltaTime(float dt) {
  if (std::isfinite(dt) && dt > 0.0f) s_fixedDeltaTime = dt;
}

void Time::BeginFrame(float unscaledDt) {
  if (!std::isfinite(unscaledDt) || unscaledDt < 0.0f) unscaledDt = 0.0f;
  s_unscaledDeltaTime = unscaledDt;
  s_unscaledTime += unscaledDt;
  // The scale in force now covers the whole frame: a step of 0.02 at scale 0.5 adds 0.01.
  s_deltaTime = unscaledDt * s_timeScale;
  s_time += s_deltaTime;
  s_simulatedReal += unscaledDt;
  ++s_frameCount;
}

void Time::Reset(bool realClock) {
  s_time = s_deltaTime = s_unscaledTime = s_unscaledDeltaTime = 0.0f;
  s_timeScale = 1.0f;
  s_fixedDeltaTime = kDefaultFixedDeltaTime;
  s_frameCount = 0;
  s_realClock = realClock;
  s_simulatedReal = 0.0;
  g_start = Clock::now();
}

}  // namespace engine
