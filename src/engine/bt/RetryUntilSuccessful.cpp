/*
 * Counts the child's failures across ticks, answering Running in between; the count is cleared at
 * each end and on a halt.
 */
#include "engine/bt/RetryUntilSuccessful.h"

#include "engine/bt/PortBinder.h"

namespace engine::bt {

void RetryUntilSuccessful::DeclarePorts(PortBinder& ports) {
  ports.Setting("num_attempts", m_numAttempts, true);
  // Zero is refused because Execute ticks the child before it looks at the limit, so one attempt
  // is the least possible.
  if (ports.ok() && (m_numAttempts < -1 || m_numAttempts == 0))
    ports.Fail("num_attempts", "must be -1 (for ever) or a count of 1 or more");
}

TaskStatus RetryUntilSuccessful::Execute() {
  const TaskStatus s = child()->Tick();
  if (s == TaskStatus::Running) return s;
  if (s == TaskStatus::Success) {
    m_failed = 0;
    return s;
  }
  ++m_failed;
  if (m_numAttempts != -1 && m_failed >= m_numAttempts) {
    m_failed = 0;
    return TaskStatus::Failure;
  }
  return TaskStatus::Running;
}

void RetryUntilSuccessful::OnHalt() {
  Decorator::OnHalt();
  m_failed = 0;
}

}  // namespace engine::bt
