#pragma once

#include <memory>
#include <string>

namespace game {

// The task a request front returns: it completes once the request has been started (or, for
// the raw-bytes post, once its exchange has ended), and fails with an error text when the
// request could not be made. The outcome of the exchange itself arrives through the callback.
// Copies share one state; a default-made task counts as completed without error.
class PostTask {
 public:
  PostTask() = default;

  static PostTask Completed();
  static PostTask Failed(std::string error);
  // A task that its owner completes later through Complete / Fail.
  static PostTask Pending();

  bool IsCompleted() const { return !m_state || m_state->completed; }
  bool IsFaulted() const { return m_state && m_state->faulted; }
  // "PostFormMsg Error:..." for a failed task; empty otherwise.
  const std::string& Error() const;

  void Complete() const;
  void Fail(std::string error) const;

 private:
  struct State {
    bool completed = false;
    bool faulted = false;
    std::string error;
  };
  std::shared_ptr<State> m_state;
};

}  // namespace game
