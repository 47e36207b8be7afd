/*
 * Implements how a routine suspends: a co_await on a wait records in the promise what is being
 * waited for, and the scheduler reads that record to decide when to resume. Awaiting another
 * routine links the two promises as parent and child, so control passes down at once and back up
 * when the nested one finishes, with its exception rethrown in the parent.
 */
#include "engine/framework/Routine.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

// The child link is cleared before the parent resumes, or a search for the innermost routine would
// reach a finished one. Without a parent, control returns to the caller of resume, and the
// coroutine stays suspended at its end so its error can still be read.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle self) noexcept {
  Handle parent = self.promise().parent;
  if (!parent) return std::noop_coroutine();
  parent.promise().child = {};
  parent.promise().wait = WaitKind::None;
  return parent;
}

std::coroutine_handle<> Routine::promise_type::ChildAwaiter::await_suspend(Handle self) noexcept {
  Handle nested = child.m_handle;
  nested.promise().parent = self;
  self.promise().child = nested;
  self.promise().wait = WaitKind::Child;
  return nested;  // the nested routine's first step runs now
}

void Routine::promise_type::ChildAwaiter::await_resume() {
  if (child.m_handle && child.m_handle.promise().error) {
    std::rethrow_exception(child.m_handle.promise().error);
  }
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitFrame) {
  wait = WaitKind::Frame;
  return WaitAwaiter{this};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitSeconds w) {
  return BeginTimedWait(WaitKind::ScaledTime, w.seconds);
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitRealSeconds w) {
  return BeginTimedWait(WaitKind::RealTime, w.seconds);
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitUntil w) {
  if (!w.predicate) {
    // Nothing to wait for: behave like a one-frame wait rather than hang forever.
    Log::EngineWarning("Routine: WaitUntil without a predicate; waiting one frame");
    wait = WaitKind::Frame;
    return WaitAwaiter{this};
  }
  until = std::move(w.predicate);
  wait = WaitKind::Until;
  return WaitAwaiter{this};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::BeginTimedWait(WaitKind kind,
                                                                         float seconds) {
  // NaN, infinity and negatives become 0, which is still a wait until the next Update: -2 seconds
  // acts like one frame.
  if (!std::isfinite(seconds) || seconds < 0.0f) {
    Log::EngineWarning("Routine: wait of {} seconds is not a valid duration; waiting one frame",
                       seconds);
    seconds = 0.0f;
  }
  wait = kind;
  waitSeconds = seconds;
  waited = 0.0;
  return WaitAwaiter{this};
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (m_handle) m_handle.destroy();
    m_handle = std::exchange(other.m_handle, {});
  }
  return *this;
}

Routine::~Routine() {
  if (m_handle) m_handle.destroy();
}

}  // namespace engine
