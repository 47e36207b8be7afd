/*
 * Serves HTTP on a loopback port from a background thread, records the requests that reach its
 * handlers, and lets a test hold responses back. A handler blocks in Hold() while the test uses
 * WaitForHeld() to see that it got there and Release() to let it go on. One mutex guards the
 * recorded requests and the hold state, and one condition variable announces changes to both.
 */
#include "support/LoopbackServer.h"

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

LoopbackServer::LoopbackServer() {
  // Idle keep-alive connections hold a server worker until this runs out; keep it short so
  // that Stop() returns soon even when a client still holds a connection open.
  m_server.set_keep_alive_timeout(1);
}

// Stop() joins the listen thread; destroying a std::thread that is still joinable would terminate
// the process.
LoopbackServer::~LoopbackServer() {
  Stop();
}

httplib::Server::Handler LoopbackServer::Recording(httplib::Server::Handler handler) {
  // The request is recorded before the handler runs, so it is already counted while the handler
  // blocks. The lock is dropped first because the handler may call Hold(), which takes the same
  // mutex.
  return [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_requests.push_back(RecordedRequest{req.method, req.path, req.body,
                                           req.get_header_value("Content-Type"), req.params,
                                           req.headers});
    }
    m_changed.notify_all();
    handler(req, res);
  };
}

void LoopbackServer::Get(const std::string& pattern, httplib::Server::Handler handler) {
  m_server.Get(pattern, Recording(std::move(handler)));
}

void LoopbackServer::Post(const std::string& pattern, httplib::Server::Handler handler) {
  m_server.Post(pattern, Recording(std::move(handler)));
}

void LoopbackServer::Start() {
  if (m_thread.joinable()) throw std::runtime_error("LoopbackServer already started");
  // Binding on the calling thread makes the port known before the listen thread starts.
  m_port = m_server.bind_to_any_port("127.0.0.1");
  if (m_port <= 0) throw std::runtime_error("LoopbackServer: could not bind a port on 127.0.0.1");
  m_thread = std::thread([this] { m_server.listen_after_bind(); });
  // stop() only takes effect once the listen loop runs, so wait for it before returning.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!m_server.is_running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("LoopbackServer: the listen loop did not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void LoopbackServer::Stop() {
  // Handlers waiting in Hold() must be let go first, or the join would last until their waits time
  // out.
  Release();
  if (!m_thread.joinable()) return;
  m_server.stop();
  m_thread.join();
}

std::string LoopbackServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<LoopbackServer::RecordedRequest> LoopbackServer::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

size_t LoopbackServer::RequestCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests.size();
}

// Returns true if released and false on timeout. The wait gives up the mutex, so other requests
// can still be recorded. Once m_released is set, later calls return at once.
bool LoopbackServer::Hold(std::chrono::milliseconds maxWait) {
  std::unique_lock<std::mutex> lock(m_mutex);
  ++m_holding;
  m_changed.notify_all();
  const bool released = m_changed.wait_for(lock, maxWait, [this] { return m_released; });
  --m_holding;
  return released;
}

void LoopbackServer::Release() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
  }
  m_changed.notify_all();
}

bool LoopbackServer::WaitForHeld(int count, std::chrono::milliseconds maxWait) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, maxWait, [&] { return m_holding >= count; });
}

int LoopbackServer::UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("UnusedPort: socket() failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname then reads back.
  addr.sin_port = 0;
  socklen_t len = sizeof(addr);
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  ::close(fd);
  if (!ok) throw std::runtime_error("UnusedPort: could not bind a loopback port");
  return ntohs(addr.sin_port);
}

}  // namespace testsupport
