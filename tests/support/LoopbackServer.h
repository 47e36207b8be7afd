#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A real HTTP server on 127.0.0.1, on a port the system picks, served from a background thread
// for the life of the object. Register handlers with Get/Post (recorded) or directly on server()
// (not recorded), then Start(). Stop() (or the destructor) releases stalled handlers and joins
// the server thread.
class LoopbackServer {
 public:
  struct RecordedRequest {
    std::string method;
    std::string path;
    std::string body;
    std::string contentType;
    httplib::Params params;
    httplib::Headers headers;
  };

  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Handlers that record the request before they run.
  void Get(const std::string& pattern, httplib::Server::Handler handler);
  void Post(const std::string& pattern, httplib::Server::Handler handler);
  httplib::Server& server() { return m_server; }

  // Binds to a free port and starts serving; throws std::runtime_error when no port is had.
  void Start();
  void Stop();

  int port() const { return m_port; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string Url(const std::string& path = "") const;

  // Requests that reached a recording handler, in arrival order.
  std::vector<RecordedRequest> Requests() const;
  size_t RequestCount() const;

  // Called from a handler to stall it: blocks until Release(), Stop() or `maxWait`. Returns true
  // when released, false when it gave up waiting.
  bool Hold(std::chrono::milliseconds maxWait = std::chrono::seconds(5));
  // Lets every handler that is holding now (and any that holds later) go on.
  void Release();
  // Waits until `count` handlers are holding at once; false when `maxWait` passes first.
  bool WaitForHeld(int count, std::chrono::milliseconds maxWait = std::chrono::seconds(5));

  // A loopback port on which nothing listens (bound, read and closed again).
  static int UnusedPort();

 private:
  httplib::Server::Handler Recording(httplib::Server::Handler handler);

  httplib::Server m_server;
  std::thread m_thread;
  int m_port = 0;

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<RecordedRequest> m_requests;
  int m_holding = 0;
  bool m_released = false;
};

}  // namespace testsupport
