#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace testsupport {

// A TCP listener on 127.0.0.1 (a port the system picks) that answers every connection with a
// fixed run of bytes, not necessarily valid HTTP, and then ends the connection: for clients
// that must cope with a peer that closes, resets or cuts an answer short. Each connection's
// request head is read (up to the blank line) before the reply is written.
class RawReplyServer {
 public:
  enum class Ending {
    Close,  // an orderly close (FIN) after the reply
    Reset,  // an abortive close (RST) after the reply
  };

  RawReplyServer(std::string reply, Ending ending);
  ~RawReplyServer();
  RawReplyServer(const RawReplyServer&) = delete;
  RawReplyServer& operator=(const RawReplyServer&) = delete;

  int port() const { return m_port; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string Url(const std::string& path = "") const;
  int ConnectionsAccepted() const { return m_accepted.load(); }

 private:
  void Serve();
  void Answer(int connection);

  std::string m_reply;
  Ending m_ending;
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_accepted{0};
  std::thread m_thread;
};

}  // namespace testsupport
