#include "engine/host/HostActivity.h"

#include "engine/core/Log.h"

namespace engine {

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

void HostActivity::Answer(const std::string& receiver, const std::string& method,
                          std::optional<std::string> arg) {
  std::lock_guard<std::mutex> lock(m_queueMutex);
  m_queue.push_back(QueuedAnswer{receiver, method, std::move(arg)});
}

size_t HostActivity::QueuedAnswerCount() const {
  std::lock_guard<std::mutex> lock(m_queueMutex);
  return m_queue.size();
}

void HostActivity::Update(float unscaledDt) {
  if (m_updating) {
    Log::EngineWarning("host: Update called from a receiver; ignored");
    return;
  }
  m_updating = true;
  OnUpdate(unscaledDt);
  {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_delivering.swap(m_queue);
  }
  for (const QueuedAnswer& answer : m_delivering) Deliver(answer);
  m_delivering.clear();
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
