#pragma once

#include "engine/bt/Decorator.h"

namespace engine::bt {

// Runs its child until it succeeds, at most `num_attempts` times (-1: for ever); fails when
// every attempt failed. A failed attempt is retried on the next tick.
class RetryUntilSuccessful : public Decorator {
 public:
  void DeclarePorts(PortBinder& ports) override;
  int numAttempts() const { return m_numAttempts; }

 protected:
  TaskStatus Execute() override;
  void OnHalt() override;

 private:
  int m_numAttempts = 1;
  int m_failed = 0;
};

}  // namespace engine::bt
