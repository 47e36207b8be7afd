#pragma once

#include <cstdint>
#include <string>

#include "engine/net/HttpResult.h"

namespace engine {

class HttpClient;

// A form post that HttpClient builds, sends and reads on its network thread, for a request the
// frame makes often (the save upload): the frame thread pays only for handing its inputs over
// and for taking the outcome. The owner keeps one object per kind of request and reuses it, so
// that its buffers, and the network thread's, keep their room from one request to the next.
//
// Ownership: from HttpClient::StartOffFrame until Delivered() runs (or the post is cancelled)
// the network thread may call Build and Read at any time; the owner must leave everything they
// use alone meanwhile (fill the inputs before the start, read the outputs in Delivered). Name()
// may be called on the frame thread while pending, so it must read only what the frame thread
// wrote before the start. Delivered() runs on the frame thread, from HttpClient::Poll, like any
// other request's callback; the post is idle again by then and may be started anew.
//
// A pending post must be cancelled before its derived parts are gone: a deriving class calls
// CancelPending() first thing in its destructor (the network thread may be inside Build or Read).
class OffFramePost {
 public:
  OffFramePost() = default;
  virtual ~OffFramePost();
  OffFramePost(const OffFramePost&) = delete;
  OffFramePost& operator=(const OffFramePost&) = delete;

  // Started and neither delivered nor cancelled yet.
  bool IsPending() const { return m_client != nullptr; }

  // "POST <URL>" for the client's list of pending requests (frame thread).
  virtual std::string Name() const = 0;

 protected:
  // Stops the post at its client without delivering it, waiting for the network thread to let
  // go of it. Nothing when it is not pending.
  void CancelPending();

  // Network thread: writes the whole URL and the encoded form body into `url` and `body` (reused
  // buffers, cleared before the call).
  virtual void Build(std::string& url, std::string& body) = 0;
  // Network thread: how the exchange ended, as HttpClient reports any request's ending; keeps
  // what Delivered needs. Not called for a cancelled post.
  virtual void Read(const HttpResult& result) = 0;
  // Frame thread, from HttpClient::Poll.
  virtual void Delivered() = 0;

 private:
  friend class HttpClient;
  enum class Stage : uint8_t { Idle, Queued, Sending, Done };

  // Frame thread only: the client it is pending at, else null.
  HttpClient* m_client = nullptr;
  uint64_t m_id = 0;
  int m_timeoutSeconds = 0;
  // Under the client's mutex.
  Stage m_stage = Stage::Idle;
  bool m_cancelled = false;
  OffFramePost* m_next = nullptr;
};

}  // namespace engine
