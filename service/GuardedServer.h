#pragma once

#include <chrono>
#include <cstddef>

#include <httplib.h>

namespace service {

// The HTTP library's server with its connection loop replaced: each connection is read through a
// ConnectionStream, so a request's head and body have deadlines of their own instead of a
// time-out per read that a client sending one byte at a time never reaches. A slow client then
// holds a worker thread for a bounded time only, and the others keep being served.
class GuardedServer : public httplib::Server {
 public:
  struct Limits {
    // Until a request's head has arrived whole: from the start of the connection for its first
    // request, from the first byte for a later one.
    std::chrono::milliseconds headTimeout{3000};
    // From the end of the head until the body has arrived whole.
    std::chrono::milliseconds bodyTimeout{15000};
    // How long a kept-alive connection may wait idle for its next request.
    std::chrono::milliseconds idleTimeout{2000};
    // Longest wait for any single read or write.
    std::chrono::milliseconds ioTimeout{5000};
    // Largest request head (request line and header lines).
    size_t maxHeadBytes = 64 * 1024;
    // How long a connection closed with unread input is drained so that the answer arrives.
    std::chrono::milliseconds linger{500};
  };

  explicit GuardedServer(Limits limits);

  // Called by handlers while they run (on the thread serving the request): the head has been
  // read, from now on the body deadline counts.
  static void EnterBody();
  // The connection ends after this answer: the request's body was refused and left unread.
  static void CloseAfterAnswer();
  // The read that just failed on this thread's connection ran past the head or body deadline.
  static bool ReadTimedOut();
  // The head of the request on this thread's connection grew over its size.
  static bool HeadTooLarge();

 private:
  bool process_and_close_socket(int sock) override;
  bool Stopping() const;

  Limits m_limits;
};

}  // namespace service
