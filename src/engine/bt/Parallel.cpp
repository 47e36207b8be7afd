/*
 * Counts finished children across ticks until a threshold settles the run. Prepare must run after
 * the children are added, as it sizes the flags that Execute indexes. Every end of a run, by
 * result or by halt, clears the flags and counts for the next.
 */
#include "engine/bt/Parallel.h"

#include <algorithm>
#include <string>

#include "engine/bt/PortBinder.h"

namespace engine::bt {

void Parallel::DeclarePorts(PortBinder& ports) {
  ports.Setting("success_count", m_successCount);
  ports.Setting("failure_count", m_failureCount);
}

// With 3 children, -1 gives 3 and -2 gives 2; anything below -3 stops at 0.
int Parallel::Resolve(int count) const {
  const int n = static_cast<int>(childCount());
  return count < 0 ? std::max(n + count + 1, 0) : count;
}

std::string Parallel::Prepare() {
  m_done.assign(childCount(), 0);
  const int n = static_cast<int>(childCount());
  if (successThreshold() > n)
    return "success_count " + std::to_string(m_successCount) + " is more than the " +
           std::to_string(n) + " children";
  if (failureThreshold() > n)
    return "failure_count " + std::to_string(m_failureCount) + " is more than the " +
           std::to_string(n) + " children";
  return {};
}

TaskStatus Parallel::Execute() {
  const int n = static_cast<int>(childCount());
  const int needSuccess = successThreshold();
  const int needFailure = failureThreshold();
  for (size_t i = 0; i < childCount(); ++i) {
    // A finished child is not ticked again in this run, as that would start it anew and count it
    // twice.
    if (m_done[i]) continue;
    const TaskStatus s = child(i)->Tick();
    if (s == TaskStatus::Running) continue;
    m_done[i] = 1;
    if (s == TaskStatus::Success) ++m_successes;
    if (s == TaskStatus::Failure) ++m_failures;
    if (m_successes >= needSuccess) {
      HaltChildren();
      Reset();
      return TaskStatus::Success;
    }
    // The second test ends a run that cannot succeed any more: with 3 children and 2 successes
    // needed, a second failure leaves 3 - 2 = 1.
    if (m_failures >= needFailure || n - m_failures < needSuccess) {
      HaltChildren();
      Reset();
      return TaskStatus::Failure;
    }
  }
  return TaskStatus::Running;
}

void Parallel::OnHalt() {
  HaltChildren();
  Reset();
}

void Parallel::Reset() {
  std::fill(m_done.begin(), m_done.end(), 0);
  m_successes = 0;
  m_failures = 0;
}

}  // namespace engine::bt
