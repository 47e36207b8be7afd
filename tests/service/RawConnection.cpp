/*
 * Speaks just enough HTTP over a bare socket to send arbitrary bytes and take answers apart. The
 * constructor connects to loopback, Send writes bytes unchanged, and Read gathers input through
 * ReadMore until one answer is whole. Bytes beyond that answer stay in the shared input buffer for
 * the next Read, whereas ClosedByPeer discards what it receives and therefore belongs last. Each
 * wait is measured against one fixed deadline, so a trickle of bytes cannot extend it.
 */
#include "RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <regex>

namespace servicetest {

RawConnection::RawConnection(int port) {
  m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (m_fd < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(m_fd);
    // With -1 the object stays usable: Connected reports false and Send fails at its first call.
    m_fd = -1;
  }
}

RawConnection::~RawConnection() {
  if (m_fd >= 0) ::close(m_fd);
}

bool RawConnection::Send(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE and
    // end the test program. send may also take only part of the bytes, hence the loop.
    const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool RawConnection::ReadMore(std::chrono::steady_clock::time_point until) {
  const auto now = std::chrono::steady_clock::now();
  if (now >= until) return false;
  pollfd p{m_fd, POLLIN, 0};
  // Rounded up, since a remainder of 0.4 ms would otherwise become a poll of 0 ms that gives up
  // early.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
  if (::poll(&p, 1, static_cast<int>(ms)) <= 0) return false;
  char buffer[8192];
  const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  m_input.append(buffer, static_cast<size_t>(n));
  return true;
}

std::optional<RawConnection::Answer> RawConnection::Read(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  size_t headEnd;
  while ((headEnd = m_input.find("\r\n\r\n")) == std::string::npos)
    if (!ReadMore(until)) return std::nullopt;
  Answer answer;
  answer.head = m_input.substr(0, headEnd);
  std::smatch match;
  if (!std::regex_search(answer.head, match, std::regex(R"(^HTTP/1\.[01] (\d{3}))")))
    return std::nullopt;
  answer.status = std::stoi(match[1]);
  const std::regex lengthHeader(R"(\r\nContent-Length: *(\d+))", std::regex::icase);
  const size_t bodyStart = headEnd + 4;
  if (std::regex_search(answer.head, match, lengthHeader)) {
    const size_t length = std::stoul(match[1]);
    while (m_input.size() < bodyStart + length)
      if (!ReadMore(until)) return std::nullopt;
    answer.body = m_input.substr(bodyStart, length);
    m_input.erase(0, bodyStart + length);
  } else {
    // Without a length the body runs until the stream ends or the time is up, and whatever arrived
    // by then is the body.
    while (ReadMore(until)) {
    }
    answer.body = m_input.substr(bodyStart);
    m_input.clear();
  }
  return answer;
}

bool RawConnection::ClosedByPeer(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return false;
    pollfd p{m_fd, POLLIN, 0};
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    if (::poll(&p, 1, static_cast<int>(ms)) <= 0) return false;
    char buffer[8192];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    // A reset counts as closed, just like an orderly end. Received bytes only lead to another
    // round.
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return true;
  }
}

}  // namespace servicetest
