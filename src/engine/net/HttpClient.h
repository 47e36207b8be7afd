#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/net/HttpResult.h"
#include "engine/net/OffFramePost.h"

namespace engine {

// HTTP client on libcurl's multi interface. Requests run side by side; Poll(), called once per
// frame on the main thread, advances them without waiting and calls the completion callbacks of
// those that ended, on the calling thread. A callback is never called from inside PostForm/Get;
// it may start or cancel requests, but must not destroy the client.
//
// TLS peer and host verification stay on. The reachability flag is only reported: the client
// sends whatever it is asked to send, and callers that must not send while offline check
// IsReachable() first.
//
// Off-frame posts (OffFramePost) are built, sent and read on a network thread of the client's
// own, started with the first of them, one after the other on one reused connection; they are
// delivered by Poll like every other request, count as pending, and are finished, cancelled and
// named like the others.
class HttpClient {
 public:
  using RequestId = uint64_t;
  using Callback = std::function<void(const HttpResult&)>;
  using FormFields = std::vector<std::pair<std::string, std::string>>;

  static constexpr RequestId kInvalidRequest = 0;

  HttpClient();
  // Drops every pending request without calling back.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Posts `fields` as an application/x-www-form-urlencoded body, in the given order, keys and
  // values percent-encoded. `timeoutSeconds` bounds the whole exchange; 0 means no limit.
  RequestId PostForm(const std::string& url, const FormFields& fields, int timeoutSeconds,
                     Callback callback);
  // Sends a GET to `url` as given (any query already in it).
  RequestId Get(const std::string& url, int timeoutSeconds, Callback callback);

  // Stops a pending request; its callback is not called. False when the id is not pending.
  bool Cancel(RequestId id);

  // Hands `post` to the network thread with a time-out for the whole exchange (0: none). False,
  // with nothing started, while `post` is still pending. Its Delivered() runs from a later Poll.
  bool StartOffFrame(OffFramePost& post, int timeoutSeconds);
  // Stops a pending off-frame post without delivering it; waits for the network thread to let
  // go of it (an exchange under way is aborted). False when it is not pending here.
  bool Cancel(OffFramePost& post);

  // Advances the transfers without blocking and delivers the endings.
  void Poll();

  // Requests started and not yet delivered.
  size_t PendingCount() const;
  // "METHOD URL" of each pending request, the URL without its query (which may carry field
  // values), in the order they were started.
  std::vector<std::string> PendingRequestNames() const;

  // Polls, sleeping on the transfers' sockets in between, until no request is pending or
  // `maxSeconds` of wall-clock time have passed (network time is wall time, whatever the game's
  // clock says). Callbacks run as in Poll(). Returns how many requests are still pending; called
  // from inside a callback it only reports that count.
  size_t FinishPending(double maxSeconds);
  // Stops every pending request without calling back; returns their names (as above).
  std::vector<std::string> CancelAll();

  bool IsReachable() const { return m_reachable; }
  void SetReachable(bool reachable) { m_reachable = reachable; }

  // The form body PostForm sends for `fields` ("a=1&b=x%20y").
  static std::string EncodeForm(const FormFields& fields);
  // Appends one field to a form body as EncodeForm writes it ("&" first unless `body` is empty).
  static void AppendFormField(std::string& body, std::string_view key, std::string_view value);

 private:
  struct Request;
  struct OffFrameQueue {
    OffFramePost* head = nullptr;
    OffFramePost* tail = nullptr;
    void Push(OffFramePost* post);
    OffFramePost* Pop();
    bool Remove(OffFramePost* post);
  };

  RequestId Start(std::unique_ptr<Request> request, const std::string& url, int timeoutSeconds);
  void CollectFinished();
  void DeliverFinished();
  void DeliverOffFrame();
  void NetworkLoop();
  void CancelAllOffFrame();
  // Waits up to `ms` for an off-frame post to end (FinishPending with nothing else to wait on).
  void WaitOffFrame(int ms);

  void* m_multi = nullptr;  // CURLM*, kept opaque so that users need no curl headers
  RequestId m_nextId = 1;
  bool m_reachable = true;
  std::vector<std::unique_ptr<Request>> m_active;
  // Ended requests waiting for their callback; reused from frame to frame.
  std::vector<std::unique_ptr<Request>> m_finished;
  bool m_polling = false;

  // Off-frame posts. The queues, the stages of the posts in them, m_sending and m_stop are
  // shared with the network thread under m_offMutex; m_offPending is the frame thread's own.
  mutable std::mutex m_offMutex;
  std::condition_variable m_offWork;   // a post queued, or the thread asked to stop
  std::condition_variable m_offEnded;  // a post sent (done or cancelled)
  OffFrameQueue m_offQueued;
  OffFrameQueue m_offDone;
  OffFramePost* m_sending = nullptr;
  bool m_stop = false;
  std::atomic<bool> m_abortSending{false};
  std::atomic<int> m_offDoneCount{0};
  size_t m_offPending = 0;
  std::thread m_network;
};

}  // namespace engine
