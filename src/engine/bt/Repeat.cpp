/*
 * Counts the child's successes across ticks, answering Running in between; the count is cleared at
 * each end and on a halt.
 */
#include "engine/bt/Repeat.h"

#include "engine/bt/PortBinder.h"

namespace engine::bt {

void Repeat::DeclarePorts(PortBinder& ports) {
  ports.Setting("num_cycles", m_numCycles, true);
  if (ports.ok() && m_numCycles < -1)
    ports.Fail("num_cycles", "must be -1 (for ever) or a count of 0 or more");
}

TaskStatus Repeat::Execute() {
  if (m_numCycles == 0) return TaskStatus::Success;
  const TaskStatus s = child()->Tick();
  if (s == TaskStatus::Running) return s;
  if (s == TaskStatus::Failure) {
    m_done = 0;
    return s;
  }
  ++m_done;
  // With 3 cycles, the first two successes answer Running and the third Success.
  if (m_numCycles != -1 && m_done >= m_numCycles) {
    m_done = 0;
    return TaskStatus::Success;
  }
  return TaskStatus::Running;
}

void Repeat::OnHalt() {
  Decorator::OnHalt();
  m_done = 0;
}

}  // namespace engine::bt
