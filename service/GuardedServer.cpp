#include "service/GuardedServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "service/ConnectionStream.h"
#include "service/ResultInfo.h"

namespace service {
namespace {

// The library hands handlers no stream, so the connection a handler runs on is found through
// the thread that serves it.
struct CurrentConnection {
  ConnectionStream* stream = nullptr;
  std::chrono::milliseconds bodyTimeout{0};
  bool closeAfterAnswer = false;
};
thread_local CurrentConnection t_current;

// An answer written straight to the connection, for requests the library gives up on before
// any handler runs.
void WriteRawAnswer(ConnectionStream& stream, int status, const char* reason, std::string msg) {
  const std::string body = ResultInfo::Fail(ResultInfo::kBadField, std::move(msg), status).ToJson();
  const std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                           "\r\nConnection: close\r\nContent-Type: application/json; "
                           "charset=utf-8\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body;
  stream.write(text.data(), text.size());
}

}  // namespace

GuardedServer::GuardedServer(Limits limits) : m_limits(limits) {}

void GuardedServer::EnterBody() {
  if (t_current.stream)
    t_current.stream->BeginBody(ConnectionStream::Clock::now() + t_current.bodyTimeout);
}

void GuardedServer::CloseAfterAnswer() {
  t_current.closeAfterAnswer = true;
}

bool GuardedServer::ReadTimedOut() {
  return t_current.stream && t_current.stream->TimedOut();
}

bool GuardedServer::HeadTooLarge() {
  return t_current.stream && t_current.stream->HeadTooLarge();
}

bool GuardedServer::Stopping() const {
  return svr_sock_ == INVALID_SOCKET;
}

bool GuardedServer::process_and_close_socket(int sock) {
  ConnectionStream stream(sock, m_limits.ioTimeout);
  t_current = {&stream, m_limits.bodyTimeout, false};
  const auto stopping = [this] { return Stopping(); };
  bool ok = false;
  // The first head is due from the connection's start, a later one from its first byte.
  const auto firstHeadDue = ConnectionStream::Clock::now() + m_limits.headTimeout;
  auto waitUntil = firstHeadDue;
  for (size_t left = keep_alive_max_count_; left > 0; --left) {
    if (!stream.WaitForRequest(waitUntil, stopping)) break;
    const bool first = left == keep_alive_max_count_;
    stream.BeginHead(first ? firstHeadDue : ConnectionStream::Clock::now() + m_limits.headTimeout,
                     m_limits.maxHeadBytes);
    bool closed = false;
    ok = process_request(stream, left == 1, closed, nullptr);
    if (!ok && stream.BytesWritten() == 0) {
      // When the request line itself fails to arrive the library answers nothing; say why.
      if (stream.TimedOut())
        WriteRawAnswer(stream, 408, "Request Timeout", "request arrived too slowly");
      if (stream.HeadTooLarge())
        WriteRawAnswer(stream, 431, "Request Header Fields Too Large", "request head too large");
    }
    if (!ok || closed || t_current.closeAfterAnswer || stream.TimedOut() || stream.HeadTooLarge())
      break;
    waitUntil = ConnectionStream::Clock::now() + m_limits.idleTimeout;
  }
  if (t_current.closeAfterAnswer || stream.TimedOut() || stream.HeadTooLarge())
    stream.CloseGently(m_limits.linger);
  t_current = {};
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace service
