#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include <httplib.h>

namespace service {

// One accepted connection as the HTTP library reads and writes it, with limits the library's
// own socket stream lacks: the head of a request must arrive whole before a deadline and within
// a size, and its body before a second deadline. Each read also waits at most `ioTimeout` for
// the next byte. A read past a deadline or a limit fails, which ends the request.
class ConnectionStream : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;

  ConnectionStream(int sock, std::chrono::milliseconds ioTimeout);

  // Waits until the first byte of the next request can be read. False at the end of the
  // stream, on an error, once `until` passes, or as soon as `stopping` answers true.
  bool WaitForRequest(Clock::time_point until, const std::function<bool()>& stopping);
  // The coming reads belong to a request head: due by `deadline`, at most `maxBytes` bytes.
  void BeginHead(Clock::time_point deadline, size_t maxBytes);
  // The head is complete; the body is due by `deadline`.
  void BeginBody(Clock::time_point deadline);

  // A read failed because the head or body deadline passed.
  bool TimedOut() const { return m_timedOut; }
  // A read failed because the head grew over its size.
  bool HeadTooLarge() const { return m_headTooLarge; }
  // Bytes written since the last BeginHead.
  size_t BytesWritten() const { return m_written; }

  // Ends the connection without losing the answer just written: stops sending, then reads and
  // drops what the peer still sends for up to `linger`, so that closing with unread input does
  // not reset the connection before the peer has read the answer.
  void CloseGently(std::chrono::milliseconds linger);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  int socket() const override { return m_sock; }

 private:
  // Milliseconds a wait for input may last now: the I/O time-out, cut at the deadline.
  int ReadWaitMs() const;
  bool FillBuffer();

  int m_sock;
  std::chrono::milliseconds m_ioTimeout;
  Clock::time_point m_deadline = Clock::time_point::max();
  bool m_inHead = false;
  size_t m_headLimit = 0;
  size_t m_headBytes = 0;
  bool m_timedOut = false;
  bool m_headTooLarge = false;
  size_t m_written = 0;
  std::array<char, 4096> m_buffer{};
  size_t m_begin = 0;
  size_t m_end = 0;
};

}  // namespace service
