/*
 * Reads and writes one socket under time limits, holding input in a fixed buffer whose unread
 * bytes lie between m_begin and m_end. The caller waits with WaitForRequest, sets the head's
 * limits with BeginHead and switches to BeginBody once the head is complete. Reads are served from
 * the buffer and reach FillBuffer only when it is empty; FillBuffer enforces the limits and
 * records in flags why a read failed, until the next BeginHead clears them. Writes are unbuffered
 * and ignore the deadlines, waiting by the I/O time-out alone.
 */
#include "service/ConnectionStream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace service {
namespace {

// Longest single wait in WaitForRequest, so an idle connection asks `stopping` again about every
// 50 ms.
constexpr auto kStopPoll = std::chrono::milliseconds(50);

// Waits for `events` on `sock` for up to `ms` milliseconds; >0 ready, 0 timed out, <0 error.
int PollFor(int sock, short events, int ms) {
  pollfd p{sock, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, ms);
    if (n < 0 && errno == EINTR) continue;
    // POLLHUP is not counted as an error, because recv can still deliver remaining data and then
    // report the end of the stream.
    if (n > 0 && (p.revents & (POLLERR | POLLNVAL))) return -1;
    return n;
  }
}

void Endpoint(int sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  const int got = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len)
                       : ::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
  // On failure the caller's ip and port keep the values they came with.
  if (got != 0) return;
  char host[NI_MAXHOST] = {};
  char serv[NI_MAXSERV] = {};
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, serv,
                    sizeof serv, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return;
  ip = host;
  port = std::atoi(serv);
}

}  // namespace

ConnectionStream::ConnectionStream(int sock, std::chrono::milliseconds ioTimeout)
    : m_sock(sock), m_ioTimeout(ioTimeout) {}

bool ConnectionStream::WaitForRequest(Clock::time_point until,
                                      const std::function<bool()>& stopping) {
  if (m_begin < m_end) return true;  // a pipelined request is already here
  for (;;) {
    if (stopping()) return false;
    const auto now = Clock::now();
    if (now >= until) return false;
    const auto slice = std::min<Clock::duration>(kStopPoll, until - now);
    // Rounding up keeps a remainder such as 0.3 ms from becoming a zero wait, which would make the
    // loop spin.
    const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
    const int ready = PollFor(m_sock, POLLIN, ms);
    if (ready < 0) return false;
    if (ready > 0) return true;
  }
}

void ConnectionStream::BeginHead(Clock::time_point deadline, size_t maxBytes) {
  m_deadline = deadline;
  m_inHead = true;
  m_headLimit = maxBytes;
  // Bytes already buffered were read as part of this head.
  m_headBytes = m_end - m_begin;
  m_timedOut = false;
  m_headTooLarge = false;
  m_written = 0;
}

void ConnectionStream::BeginBody(Clock::time_point deadline) {
  m_deadline = deadline;
  // Later chunks no longer count against the head limit. Bytes still buffered behind the head stay
  // there and are read as the start of the body.
  m_inHead = false;
}

int ConnectionStream::ReadWaitMs() const {
  const auto left = m_deadline == Clock::time_point::max()
                        ? std::chrono::milliseconds::max()
                        : std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now());
  // With 200 ms left and a 5000 ms time-out the wait is 200 ms; a passed deadline gives a negative
  // value, which becomes 0 below.
  const auto wait = std::min(left, m_ioTimeout);
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
}

bool ConnectionStream::FillBuffer() {
  const int ms = ReadWaitMs();
  // A zero wait skips the poll, so input already waiting in the socket is not accepted after the
  // deadline.
  const int ready = ms > 0 ? PollFor(m_sock, POLLIN, ms) : 0;
  if (ready <= 0) {
    // A wait cut short by the I/O time-out before the deadline also fails, but leaves this flag
    // unset.
    if (ready == 0 && Clock::now() >= m_deadline) m_timedOut = true;
    return false;
  }
  ssize_t n;
  do {
    n = ::recv(m_sock, m_buffer.data(), m_buffer.size(), 0);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    m_begin = m_end = 0;
    return n == 0;  // end of stream: read() reports 0
  }
  m_begin = 0;
  m_end = static_cast<size_t>(n);
  if (m_inHead) {
    m_headBytes += m_end;
    // With a limit of 8192, 8000 bytes counted and a chunk of 300, the total of 8300 fails and the
    // buffer is dropped.
    if (m_headBytes > m_headLimit) {
      m_headTooLarge = true;
      m_begin = m_end = 0;
      return false;
    }
  }
  return true;
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (m_begin == m_end && !FillBuffer()) return -1;
  if (m_begin == m_end) return 0;
  const size_t n = std::min(size, m_end - m_begin);
  std::memcpy(ptr, m_buffer.data() + m_begin, n);
  m_begin += n;
  return static_cast<ssize_t>(n);
}

bool ConnectionStream::is_readable() const {
  if (m_begin < m_end) return true;
  const int ms = ReadWaitMs();
  return ms > 0 && PollFor(m_sock, POLLIN, ms) > 0;
}

bool ConnectionStream::is_writable() const {
  return PollFor(m_sock, POLLOUT, static_cast<int>(m_ioTimeout.count())) > 0;
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  if (!is_writable()) return -1;
  ssize_t n;
  do {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE,
    // which by default ends the process. The call may accept only part of the data.
    n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n > 0) m_written += static_cast<size_t>(n);
  return n;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  Endpoint(m_sock, true, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  Endpoint(m_sock, false, ip, port);
}

void ConnectionStream::CloseGently(std::chrono::milliseconds linger) {
  ::shutdown(m_sock, SHUT_WR);
  // Fixed once before the loop, so `linger` bounds the whole drain and a peer that keeps sending
  // cannot extend it.
  const auto until = Clock::now() + linger;
  std::array<char, 16384> sink{};
  for (auto now = Clock::now(); now < until; now = Clock::now()) {
    const int ms =
        static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
    if (PollFor(m_sock, POLLIN, ms) <= 0) break;
    if (::recv(m_sock, sink.data(), sink.size(), 0) <= 0) break;
  }
}

}  // namespace service
