#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// The app's host (on a phone, its Android activity). The game calls the host's methods by name
// with text arguments; the host answers later by calling methods of a named receiver by name,
// with at most one text argument. Answers are queued and handed out on the main thread by
// Update(), never from inside Call().
class HostActivity {
 public:
  using Args = std::vector<std::string>;
  using Receiver =
      std::function<void(const std::string& method, const std::optional<std::string>& arg)>;

  HostActivity();
  virtual ~HostActivity() = default;
  HostActivity(const HostActivity&) = delete;
  HostActivity& operator=(const HostActivity&) = delete;

  // Calls a method of the host. A name the host does not know is logged as a warning and ignored.
  virtual void Call(const std::string& method, const Args& args) = 0;
  // Forms that return the method's result; an unknown name gives false / an empty text.
  virtual bool CallBool(const std::string& method, const Args& args);
  virtual std::string CallString(const std::string& method, const Args& args);

  // Answers to `name` go to `receiver` (replacing an earlier one of that name).
  void RegisterReceiver(const std::string& name, Receiver receiver);
  void UnregisterReceiver(const std::string& name);
  bool HasReceiver(const std::string& name) const;

  // Once per frame on the main thread, with the unscaled frame time: the host's own work, then
  // delivery of the answers queued before delivery began. Answers queued while receivers run
  // wait for the next Update. An answer to an unknown receiver is logged and dropped.
  void Update(float unscaledDt);

  size_t QueuedAnswerCount() const;

 protected:
  // Queues an answer for a later Update. Safe to call from any thread. The texts are copied
  // into queue entries that keep their room, so a steady flow of answers allocates nothing.
  void Answer(std::string_view receiver, std::string_view method,
              std::optional<std::string_view> arg = std::nullopt);
  // The host's per-frame work, before the answers are delivered.
  virtual void OnUpdate(float unscaledDt) { (void)unscaledDt; }

 private:
  struct QueuedAnswer {
    std::string receiver;
    std::string method;
    std::optional<std::string> arg;
  };

  static void MakeRoom(std::vector<QueuedAnswer>& answers);
  void Deliver(const QueuedAnswer& answer);

  std::unordered_map<std::string, Receiver> m_receivers;
  mutable std::mutex m_queueMutex;
  // The first m_queued entries of m_queue wait; the rest (and every entry of m_delivering past
  // delivery) are kept with their room for later answers. The two are swapped for delivery.
  std::vector<QueuedAnswer> m_queue;
  size_t m_queued = 0;
  std::vector<QueuedAnswer> m_delivering;
  size_t m_deliveringCount = 0;
  bool m_updating = false;
};

}  // namespace engine
