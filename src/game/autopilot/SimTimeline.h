#pragma once

#include <vector>

namespace game {

// Progress of a simulated run sampled at fixed steps of game time, for a pacing chart: at
// every multiple of the step that the run's clock passes, what the player owns then. Frame
// times need not divide the step; a frame that passes several steps at once records each of
// them with the values of that frame, so the samples stay one step apart.
class SimTimeline {
 public:
  static constexpr double kDefaultStepSeconds = 10.0;

  struct Sample {
    double t = 0.0;  // the step's game time (a multiple of the step)
    int gold = 0;
    int totalGold = 0;
    int positions = 0;
    bool operator==(const Sample&) const = default;
  };

  // A step of zero or less takes the default.
  explicit SimTimeline(double stepSeconds = kDefaultStepSeconds);

  // Whether the run's clock at `now` has reached the next step (cheap: call every frame).
  bool Due(double now) const;
  // Records the steps up to `now` not yet recorded, with these values.
  void Record(double now, int gold, int totalGold, int positions);

  double StepSeconds() const { return m_step; }
  const std::vector<Sample>& Samples() const { return m_samples; }

 private:
  // Clock values summed from float frame times land a hair below a step (599 x 1/60 + 1/60):
  // within this much they count as on it.
  static constexpr double kTolerance = 1e-6;

  double NextTime() const;

  double m_step;
  std::vector<Sample> m_samples;
};

}  // namespace game
