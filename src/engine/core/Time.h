#pragma once

#include <cstdint>

namespace engine {

// Game clock in the engine's sense: scaled game time, unscaled time and the real clock.
// The application advances it once per frame; headless runs with a fixed dt, a window with
// the real frame time. Everything the game reads about time comes from here.
class Time {
 public:
  static constexpr float kDefaultFixedDeltaTime = 0.02f;

  static float time() { return s_time; }
  static float deltaTime() { return s_deltaTime; }
  static float unscaledTime() { return s_unscaledTime; }
  static float unscaledDeltaTime() { return s_unscaledDeltaTime; }
  // Real seconds since start-up. Headless runs report the simulated clock so that runs repeat.
  static float realtimeSinceStartup();
  static float timeScale() { return s_timeScale; }
  static void setTimeScale(float scale);
  static float fixedDeltaTime() { return s_fixedDeltaTime; }
  static void setFixedDeltaTime(float dt);
  static int64_t frameCount() { return s_frameCount; }

  // Called by the application at the start of a frame with the unscaled frame time.
  static void BeginFrame(float unscaledDt);
  // Restores the start state (tests, a new application).
  static void Reset(bool realClock);

 private:
  static inline float s_time = 0.0f;
  static inline float s_deltaTime = 0.0f;
  static inline float s_unscaledTime = 0.0f;
  static inline float s_unscaledDeltaTime = 0.0f;
  static inline float s_timeScale = 1.0f;
  static inline float s_fixedDeltaTime = kDefaultFixedDeltaTime;
  static inline int64_t s_frameCount = 0;
  static inline bool s_realClock = false;
  static inline double s_simulatedReal = 0.0;
};

}  // namespace engine
