#pragma once

#include <cstdint>

namespace engine {

class Application;

// Runs an application without a window at a fixed frame time, as fast as the machine allows.
// The same seed and dt repeat a run exactly.
class HeadlessDriver {
 public:
  static constexpr float kDefaultDt = 1.0f / 60.0f;

  explicit HeadlessDriver(Application& app, float dt = kDefaultDt);

  // Runs `frames` frames, or fewer when the application starts quitting. Returns frames run.
  int64_t RunFrames(int64_t frames);
  // Runs whole frames until `seconds` of unscaled time have passed (or the app quits).
  int64_t RunSeconds(double seconds);
  float dt() const { return m_dt; }

 private:
  Application& m_app;
  float m_dt;
};

}  // namespace engine
