/*
 * Carries a request's completion and error in a shared state, so that Complete or Fail on one copy
 * shows in its other copies. On a default-made task, which has no state, both calls do nothing.
 */
#include "game/backend/PostTask.h"

namespace game {

PostTask PostTask::Completed() {
  PostTask task = Pending();
  task.Complete();
  return task;
}

PostTask PostTask::Failed(std::string error) {
  PostTask task = Pending();
  task.Fail(std::move(error));
  return task;
}

PostTask PostTask::Pending() {
  PostTask task;
  task.m_state = std::make_shared<State>();
  return task;
}

const std::string& PostTask::Error() const {
  static const std::string kNone;
  return m_state ? m_state->error : kNone;
}

void PostTask::Complete() const {
  if (m_state) m_state->completed = true;
}

void PostTask::Fail(std::string error) const {
  if (!m_state) return;
  m_state->completed = true;
  m_state->faulted = true;
  m_state->error = std::move(error);
}

}  // namespace game
