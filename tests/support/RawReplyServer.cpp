/*
 * Plays back canned bytes from a single background thread. The constructor binds, listens and
 * reads back the port; Serve then accepts connections and hands them to Answer one at a time, so a
 * slow client holds up the next. Both wait in 20 ms polls, which lets the atomic stop flag end
 * them soon after the destructor sets it.
 */
#include "support/RawReplyServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {

RawReplyServer::RawReplyServer(std::string reply, Ending ending)
    : m_reply(std::move(reply)), m_ending(ending) {
  m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
  if (m_listener < 0) throw std::runtime_error("RawReplyServer: socket() failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof(addr);
  if (::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::listen(m_listener, 8) != 0 ||
      ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(m_listener);
    throw std::runtime_error("RawReplyServer: could not listen on a loopback port");
  }
  m_port = ntohs(addr.sin_port);
  // Started last, so Serve finds the listener ready and a throw above leaves no thread to join.
  m_thread = std::thread([this] { Serve(); });
}

RawReplyServer::~RawReplyServer() {
  // The join must come before the close, because Serve uses the listener until it sees the flag.
  m_stopping = true;
  if (m_thread.joinable()) m_thread.join();
  ::close(m_listener);
}

std::string RawReplyServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void RawReplyServer::Serve() {
  while (!m_stopping) {
    // Wakes up now and then to notice the destructor.
    pollfd waiting{m_listener, POLLIN, 0};
    if (::poll(&waiting, 1, 20) <= 0) continue;
    const int connection = ::accept(m_listener, nullptr, nullptr);
    if (connection < 0) continue;
    // Counted before answering, so a client that has its reply also sees the count.
    ++m_accepted;
    Answer(connection);
  }
}

void RawReplyServer::Answer(int connection) {
  std::string head;
  char buffer[1024];
  // Searches everything read so far, so a blank line split across two reads is still found.
  while (head.find("\r\n\r\n") == std::string::npos) {
    pollfd readable{connection, POLLIN, 0};
    if (m_stopping || ::poll(&readable, 1, 20) < 0) break;
    if ((readable.revents & POLLIN) == 0) continue;
    const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
    if (got <= 0) break;
    head.append(buffer, static_cast<size_t>(got));
  }
  size_t sent = 0;
  // send() may take only part of the reply, so each round goes on from the bytes already sent.
  while (sent < m_reply.size()) {
    const ssize_t wrote =
        ::send(connection, m_reply.data() + sent, m_reply.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) break;
    sent += static_cast<size_t>(wrote);
  }
  if (m_ending == Ending::Reset) {
    // Lingering on with a zero timeout makes close() send RST instead of FIN.
    const linger abortive{1, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
  }
  ::close(connection);
}

}  // namespace testsupport
