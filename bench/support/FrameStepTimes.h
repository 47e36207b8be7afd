#pragma once

// Where the time of each measured frame went, step by step (the application's frame observer
// marks each step's start), so that a benchmark can say what ran in its slowest frames.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/FrameStep.h"

namespace benchsupport {

class FrameStepTimes {
 public:
  // The fixed steps come first; everything before the procedure step counts as "fixed".
  static constexpr int kSteps = static_cast<int>(engine::FrameStep::Render) + 1;
  using Frame = std::array<double, kSteps>;  // microseconds per step

  explicit FrameStepTimes(engine::Application& app, size_t frames) : m_app(app) {
    m_frames.reserve(frames);
    m_app.SetFrameObserver([this](engine::FrameStep step) { Mark(static_cast<int>(step)); });
  }
  ~FrameStepTimes() { m_app.SetFrameObserver(nullptr); }
  FrameStepTimes(const FrameStepTimes&) = delete;
  FrameStepTimes& operator=(const FrameStepTimes&) = delete;

  void BeginFrame() {
    m_frames.emplace_back();
    m_frames.back().fill(0.0);
    m_step = 0;
    m_at = Clock::now();
  }
  void EndFrame() { Mark(m_step); }

  // The mean time of each step over the frames whose total is at or above the given rank of
  // the sorted totals (0.99: the slowest 1%).
  Frame SlowestMean(double rank) const {
    std::vector<std::pair<double, size_t>> totals;
    totals.reserve(m_frames.size());
    for (size_t i = 0; i < m_frames.size(); ++i) {
      double total = 0.0;
      for (double t : m_frames[i]) total += t;
      totals.emplace_back(total, i);
    }
    std::sort(totals.begin(), totals.end());
    Frame mean{};
    const size_t from = static_cast<size_t>(rank * static_cast<double>(totals.size()));
    if (from >= totals.size()) return mean;
    for (size_t k = from; k < totals.size(); ++k)
      for (int s = 0; s < kSteps; ++s) mean[s] += m_frames[totals[k].second][s];
    for (double& t : mean) t /= static_cast<double>(totals.size() - from);
    return mean;
  }

  // The counter name of a step: the fixed steps together as "fixed", the others by name.
  static std::string StepName(int step) {
    if (step < static_cast<int>(engine::FrameStep::Procedure)) return "fixed";
    return engine::FrameStepName(static_cast<engine::FrameStep>(step));
  }

 private:
  using Clock = std::chrono::steady_clock;

  void Mark(int step) {
    if (m_frames.empty()) return;
    const Clock::time_point now = Clock::now();
    // The time since the last mark belongs to the step that mark began.
    m_frames.back()[m_step] += std::chrono::duration<double, std::micro>(now - m_at).count();
    m_at = now;
    m_step = step < static_cast<int>(engine::FrameStep::Procedure) ? 0 : step;
  }

  engine::Application& m_app;
  std::vector<Frame> m_frames;
  int m_step = 0;
  Clock::time_point m_at{};
};

}  // namespace benchsupport
