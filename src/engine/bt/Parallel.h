#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/bt/Composite.h"

namespace engine::bt {

// Ticks every child that has not finished yet, each tick. It succeeds once `success_count`
// children have succeeded and fails once `failure_count` have failed or success can no longer
// be reached; then the children still running are halted. A negative count means "all
// children but (-count - 1)": the default success_count -1 is all children, failure_count 1 is
// the first failure.
class Parallel : public Composite {
 public:
  void DeclarePorts(PortBinder& ports) override;
  // Checks the thresholds against the children and sizes the per-child state; the loader
  // calls it once the children are added. Empty, or the fault.
  std::string Prepare();
  int successThreshold() const { return Resolve(m_successCount); }
  int failureThreshold() const { return Resolve(m_failureCount); }

 protected:
  TaskStatus Execute() override;
  void OnHalt() override;

 private:
  int Resolve(int count) const;
  void Reset();

  int m_successCount = -1;
  int m_failureCount = 1;
  std::vector<uint8_t> m_done;  // per child: finished in this run
  int m_successes = 0;
  int m_failures = 0;
};

}  // namespace engine::bt
