#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace servicetest {

// A plain TCP connection to a loopback port, for requests no HTTP client library would send:
// malformed heads, bodies that never end, heads sent a line at a time.
class RawConnection {
 public:
  struct Answer {
    int status = 0;
    std::string head;  // status line and header lines
    std::string body;
  };

  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return m_fd >= 0; }
  // Sends all of `bytes`; false once the peer has closed or reset the connection.
  bool Send(const std::string& bytes);
  // Reads one answer (up to its Content-Length, or to the end of the connection), waiting at
  // most `limit` in all; nothing when none arrived whole in time.
  std::optional<Answer> Read(std::chrono::milliseconds limit);
  // True when the peer ends the connection within `limit` (after any answer bytes).
  bool ClosedByPeer(std::chrono::milliseconds limit);

 private:
  // Appends what arrives within the time left; false at the end of the stream or the limit.
  bool ReadMore(std::chrono::steady_clock::time_point until);

  int m_fd = -1;
  std::string m_input;
};

}  // namespace servicetest
