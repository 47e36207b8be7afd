/*
 * Queues the host's answers and hands them to named receivers once per frame. Answer() may run on
 * another thread and fills the next slot of m_queue under the mutex; Update() runs the host's own
 * work, swaps the two buffers under the same mutex, then delivers without it. The mutex guards
 * only m_queue and m_queued, so receivers are registered and called on the thread that runs
 * Update().
 */
#include "engine/host/HostActivity.h"

#include "engine/core/Log.h"

namespace engine {

namespace {

// Room for a few frames' answers (an ad's loaded, shown and closed), each with its names.
constexpr size_t kAnswerRoom = 8;
constexpr size_t kNameRoom = 32;

}  // namespace

void HostActivity::MakeRoom(std::vector<QueuedAnswer>& answers) {
  answers.resize(kAnswerRoom);
  for (QueuedAnswer& answer : answers) {
    answer.receiver.reserve(kNameRoom);
    answer.method.reserve(kNameRoom);
  }
}

HostActivity::HostActivity() {
  MakeRoom(m_queue);
  MakeRoom(m_delivering);
}

bool HostActivity::CallBool(const std::string& method, const Args& args) {
  (void)args;
  Log::EngineWarning("host: no method \"{}\" with a bool result; ignored", method);
  return false;
}

std::string HostActivity::CallString(const std::string& method, const Args& args) {
  (void)args;
  Log::EngineWarning("host: no method \"{}\" with a text result; ignored", method);
  return {};
}

void HostActivity::RegisterReceiver(const std::string& name, Receiver receiver) {
  // An empty function unregisters the name, so Deliver can call whatever it finds without a check.
  if (!receiver) {
    UnregisterReceiver(name);
    return;
  }
  m_receivers[name] = std::move(receiver);
}

void HostActivity::UnregisterReceiver(const std::string& name) {
  m_receivers.erase(name);
}

bool HostActivity::HasReceiver(const std::string& name) const {
  return m_receivers.count(name) != 0;
}

void HostActivity::Answer(std::string_view receiver, std::string_view method,
                          std::optional<std::string_view> arg) {
  std::lock_guard<std::mutex> lock(m_queueMutex);
  // Slots past m_queued are leftovers to overwrite; the queue grows only when all are taken, as on
  // the ninth answer waiting in a queue of eight.
  if (m_queued == m_queue.size()) m_queue.emplace_back();
  QueuedAnswer& answer = m_queue[m_queued++];
  answer.receiver.assign(receiver);
  answer.method.assign(method);
  if (!arg) {
    answer.arg.reset();
  } else if (answer.arg) {
    // Assigning into the existing string keeps its capacity, while reset() above gives it up.
    answer.arg->assign(*arg);
  } else {
    answer.arg.emplace(*arg);
  }
}

size_t HostActivity::QueuedAnswerCount() const {
  std::lock_guard<std::mutex> lock(m_queueMutex);
  return m_queued;
}

void HostActivity::Update(float unscaledDt) {
  // A nested Update would swap m_delivering while the loop below still holds a reference into it.
  if (m_updating) {
    Log::EngineWarning("host: Update called from a receiver; ignored");
    return;
  }
  m_updating = true;
  // Answers queued in here are still delivered by this same Update, because the swap comes after.
  OnUpdate(unscaledDt);
  {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_delivering.swap(m_queue);
    m_deliveringCount = m_queued;
    m_queued = 0;
  }
  // The lock is released by now, so a receiver may cause new Answer() calls without deadlock; they
  // land in m_queue, not in the list being walked.
  for (size_t i = 0; i < m_deliveringCount; ++i) Deliver(m_delivering[i]);
  m_deliveringCount = 0;
  m_updating = false;
}

void HostActivity::Deliver(const QueuedAnswer& answer) {
  auto it = m_receivers.find(answer.receiver);
  if (it == m_receivers.end()) {
    Log::EngineWarning("host: answer {} to unknown receiver \"{}\" dropped", answer.method,
                       answer.receiver);
    return;
  }
  // A copy, so that a receiver may unregister itself (or others) while it runs.
  Receiver receiver = it->second;
  receiver(answer.method, answer.arg);
}

}  // namespace engine
