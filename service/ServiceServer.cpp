/*
 * Runs the HTTP front of the game service. A request first passes Screen, which refuses bad
 * framing, oversized announced bodies and non-loopback admin calls before the body is read; a
 * route handler then gets the body, collected under the size limit. Game requests go through fault
 * playback, field decoding and the signature check before GameService sees them, and its outcome
 * leaves as a ResultInfo envelope. Bind must come before Run, which blocks until Stop is called
 * from another thread; m_stopMutex guards the flags they share. Stop is final: a Run that begins
 * after it returns at once.
 */
#include "service/ServiceServer.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <httplib.h>

#include "engine/core/Log.h"
#include "service/FormDecoder.h"
#include "service/GameService.h"
#include "service/GuardedServer.h"
#include "service/LogText.h"

namespace service {
namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr std::string_view kFormType = "application/x-www-form-urlencoded";

// Asks for numeric forms, so no name lookup takes place. On failure the result is empty and `port`
// keeps the caller's value; ShutDownConnection starts it at -1, which matches no real port.
std::string NumericHost(const sockaddr_storage& addr, socklen_t len, int& port) {
  char host[NI_MAXHOST] = {};
  char serv[NI_MAXSERV] = {};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, serv,
                  sizeof serv, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return {};
  port = std::atoi(serv);
  return host;
}

// The server library does not hand its sockets to handlers, so the connection of `req` is
// found among the process's descriptors by its two endpoints and shut down: the client sees
// the connection end without a single byte of answer.
bool ShutDownConnection(const httplib::Request& req) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_storage local{}, peer{};
    socklen_t localLen = sizeof local, peerLen = sizeof peer;
    // Fails for files and pipes, including the descriptor the directory iteration itself holds
    // open, so those are passed over.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0) continue;
    if (local.ss_family != AF_INET && local.ss_family != AF_INET6) continue;
    // A listening socket has no peer and drops out here.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) continue;
    int localPort = -1, peerPort = -1;
    NumericHost(local, localLen, localPort);
    const std::string peerHost = NumericHost(peer, peerLen, peerPort);
    if (localPort == req.local_port && peerPort == req.remote_port && peerHost == req.remote_addr) {
      // Shut down but not closed: the library still owns the descriptor and will close it. Closing
      // it here would free its number for another connection, which the library's own close could
      // then hit.
      return ::shutdown(fd, SHUT_RDWR) == 0;
    }
  }
  return false;
}

// `prefix` must already be lowercase, since only `text` is folded. The cast matters because
// tolower is undefined for negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

bool EqualsNoCase(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() && StartsWithNoCase(text, lower);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A Content-Length value: decimal digits only (no sign, no spaces), else nothing. Lengths past
// 19 digits read as the largest value: far beyond any body this service takes anyway.
std::optional<std::uint64_t> ParseContentLength(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // UINT64_MAX / 10 is 1844674407370955161. Below it, ten times the value plus any digit still
    // fits; at it, a last digit above 5 would wrap, hence the strict comparison. Twenty nines
    // reach 9999999999999999999 after 19 digits, and the twentieth turns the value into
    // UINT64_MAX, where it stays.
    value = value < UINT64_MAX / 10 ? value * 10 + static_cast<std::uint64_t>(c - '0') : UINT64_MAX;
  }
  return value;
}

// "[::1]:8402" -> "::1", "localhost:8402" -> "localhost", "127.0.0.1" -> "127.0.0.1"; nothing
// when the port part is not a number.
std::optional<std::string_view> HostWithoutPort(std::string_view host) {
  std::string_view name = host;
  std::string_view rest;
  if (StartsWith(host, "[")) {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    name = host.substr(1, close - 1);
    rest = host.substr(close + 1);
  } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
    // The first colon splits, so an unbracketed "::1" gives an empty name and the rest "::1",
    // which then fails the digit check below.
    name = host.substr(0, colon);
    rest = host.substr(colon);
  }
  if (!rest.empty()) {
    // The rest must be a colon and one to five digits, hence 2 to 6 characters: "localhost:" and
    // "[::1]x" are refused. The number itself is not range-checked.
    if (rest[0] != ':' || rest.size() < 2 || rest.size() > 6) return std::nullopt;
    for (const char c : rest.substr(1))
      if (c < '0' || c > '9') return std::nullopt;
  }
  return name;
}

// The pattern of the game's request routes.
const std::regex& RequestPattern() {
  // Compiled on first use and then shared by the worker threads. The language runs this
  // initialisation once even when several threads arrive together.
  static const std::regex pattern(std::string(ServiceServer::kPrefix) + "(.+)");
  return pattern;
}

// The routes that read a body (matched as the library matches them); any other request carrying
// one is refused before it is read, since the library would read it whole into memory.
bool TakesBody(const httplib::Request& req) {
  if (req.method != "POST") return false;
  // Keep this in step with the Post routes in InstallRoutes: a new one left out here would be
  // answered 404 by Screen before routing.
  if (req.path == "/admin/fault" || req.path == "/admin/reset") return true;
  return std::regex_match(req.path, RequestPattern());
}

}  // namespace

ServiceServer::ServiceServer(GameService& service, const RequestSigner& signer, FaultTable& faults)
    : ServiceServer(service, signer, faults, Options{}) {}

ServiceServer::ServiceServer(GameService& service, const RequestSigner& signer, FaultTable& faults,
                             Options options)
    : m_service(service),
      m_signer(signer),
      m_faults(faults),
      m_options(options),
      m_server(std::make_unique<GuardedServer>(GuardedServer::Limits{})) {
  // At least two workers, because a stall fault holds its worker for the whole delay; with a
  // single one, every other request would wait behind it.
  const size_t threads = static_cast<size_t>(std::max(2, m_options.threads));
  // The library calls this when listening starts, after the constructor has returned, so the count
  // is captured by value. The library also owns and deletes the pool.
  m_server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  m_server->set_payload_max_length(m_options.maxBodyBytes);
  // The library's default also sets SO_REUSEPORT, which would let a second service share the
  // port silently; reuse of an address in TIME_WAIT is all a restart needs.
  m_server->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  InstallRoutes();
}

// Stop does not wait for Run to return. An owner that runs Run on another thread has to call Stop
// and join that thread before destroying the server.
ServiceServer::~ServiceServer() {
  Stop();
}

void ServiceServer::InstallRoutes() {
  using httplib::ContentReader;
  using httplib::Request;
  using httplib::Response;
  // Posts are read through a content reader: the library's own body reading refuses form
  // bodies above 8 KiB, far below the size of a save record.
  auto withBody =
      [this](void (ServiceServer::*handler)(const Request&, Response&, const std::string&)) {
        // Adapts a member handler to the library's reader signature. The handler runs only when
        // the whole body has arrived; a failed read is answered here.
        return [this, handler](const Request& req, Response& res, const ContentReader& reader) {
          // Counted while it arrives, whatever its framing: a chunked body announces no length.
          std::string body;
          bool tooLarge = false;
          const size_t limit = m_options.maxBodyBytes;
          const bool read = reader([&](const char* data, size_t length) {
            // body.size() never exceeds the limit, so this subtraction cannot wrap, whereas adding
            // `length` to the size might. With a limit of 10 and 8 bytes held, 2 more pass and 3
            // are refused.
            if (length > limit - body.size()) {
              tooLarge = true;
              // Returning false aborts the read, so `read` becomes false and the flag tells why.
              return false;
            }
            body.append(data, length);
            return true;
          });
          if (!read) {
            // An error status the library has already set is kept, and 400 covers the rest. The
            // size test comes before the timeout test, so a body that is both too large and slow
            // is reported as too large.
            int status = res.status >= 400 ? res.status : 400;
            std::string msg = "request body could not be read";
            if (tooLarge || status == 413) {
              status = 413;
              msg = "request body too large";
            } else if (GuardedServer::ReadTimedOut()) {
              status = 408;
              msg = "request arrived too slowly";
            }
            if (m_options.logRequests)
              engine::Log::Info("{} {} refused: {} {}", LogText(req.method), LogText(req.path),
                                status, msg);
            Refuse(res, ResultInfo::Fail(ResultInfo::kBadField, msg, status));
            return;
          }
          (this->*handler)(req, res, body);
        };
      };
  auto withoutBody = [this](void (ServiceServer::*handler)(const Request&, Response&,
                                                           const std::string&)) {
    // The empty braces make a temporary string that lives until the handler returns, so the
    // handler may use it by reference but must not keep it.
    return [this, handler](const Request& req, Response& res) { (this->*handler)(req, res, {}); };
  };
  const std::string pattern = std::string(kPrefix) + "(.+)";  // as RequestPattern()
  m_server->Post(pattern, withBody(&ServiceServer::HandleRequest));
  m_server->Get(pattern, withoutBody(&ServiceServer::HandleRequest));
  m_server->Post("/admin/fault", withBody(&ServiceServer::HandleAdminFault));
  m_server->Post("/admin/reset", withBody(&ServiceServer::HandleAdminReset));
  m_server->Get("/admin/faults", withoutBody(&ServiceServer::HandleAdminList));

  m_server->set_pre_routing_handler([this](const Request& req, Response& res) {
    // Handled makes the library send what Screen put into `res` and skip routing.
    return Screen(req, res) ? httplib::Server::HandlerResponse::Handled
                            : httplib::Server::HandlerResponse::Unhandled;
  });

  // Errors the library answers itself (no route, body too large) get an envelope too.
  m_server->set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // A body means that a handler or Screen has already written its answer, such as an
        // envelope with status 400 or a played fault, and that answer must not be replaced.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        // The checks below go from general to specific and the last match wins, so an oversized
        // head takes precedence over a timeout, and a timeout over the plain status.
        ResultInfo result = ResultInfo::Fail(ResultInfo::kBadField, "bad request", res.status);
        if (res.status == 404)
          result = ResultInfo::Fail(ResultInfo::kUnknownRequest, "unknown request", 404);
        if (res.status == 413) result.msg = "request body too large";
        // The head failed to arrive: say why rather than a bare "bad request".
        if (GuardedServer::ReadTimedOut())
          result = ResultInfo::Fail(ResultInfo::kBadField, "request arrived too slowly", 408);
        if (GuardedServer::HeadTooLarge())
          result = ResultInfo::Fail(ResultInfo::kBadField, "request head too large", 431);
        Answer(res, result);
        return httplib::Server::HandlerResponse::Handled;
      }));
  m_server->set_exception_handler([](const httplib::Request& req, httplib::Response& res,
                                     std::exception_ptr ep) {
    // The exception's text goes to the log only; the client gets a fixed message.
    std::string what = "unknown exception";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    engine::Log::Error("{} {} failed: {}", LogText(req.method), LogText(req.path), LogText(what));
    Answer(res, ResultInfo::Fail(ResultInfo::kInternal, "internal error", 500));
  });
}

// Both branches return the port bound, or -1 on failure; port 0 lets the system choose a free one.
// Requests are not served until Run.
int ServiceServer::Bind(const std::string& host, int port) {
  if (port == 0) return m_server->bind_to_any_port(host);
  return m_server->bind_to_port(host, port) ? port : -1;
}

bool ServiceServer::Run() {
  {
    // Testing m_stopping and setting m_running under one lock leaves two outcomes: Stop sees
    // m_running and ends the loop, or Run sees m_stopping and never starts it. The second counts
    // as a normal end, hence true.
    std::lock_guard lock(m_stopMutex);
    if (m_stopping) return true;
    m_running = true;
  }
  const bool ok = m_server->listen_after_bind();
  std::lock_guard lock(m_stopMutex);
  m_running = false;
  return ok;
}

void ServiceServer::Stop() {
  bool running = false;
  {
    std::lock_guard lock(m_stopMutex);
    // Set under the mutex that Stall waits with. Otherwise a handler could test the flag, miss the
    // notification that follows and sleep out its full delay.
    m_stopping = true;
    running = m_running;
  }
  // Wakes handlers held in Stall, whose workers must finish before the library can wind down its
  // thread pool.
  m_stopSignal.notify_all();
  if (!running) return;  // Run has not begun (and will not) or has ended
  // The library ignores a stop that comes before its accept loop has flagged itself running.
  while (!m_server->is_running()) {
    {
      std::lock_guard lock(m_stopMutex);
      // Listening can fail before the library's flag ever rises. Run then clears m_running, and
      // this test ends a wait that would otherwise not finish.
      if (!m_running) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  m_server->stop();
}

bool ServiceServer::IsLoopbackAddress(std::string_view address) {
  // inet_pton needs a terminated string, which a string_view does not promise.
  const std::string text(address);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

bool ServiceServer::IsLoopbackHost(std::string_view host) {
  const auto name = HostWithoutPort(host);
  if (!name || name->empty()) return false;
  // A name given inside brackets must be an IPv6 address; "localhost" is the only name.
  if (EqualsNoCase(*name, "localhost")) return !StartsWith(host, "[");
  const bool bracketed = StartsWith(host, "[");
  const bool ipv6 = name->find(':') != std::string_view::npos;
  return ipv6 == bracketed && IsLoopbackAddress(*name);
}

bool ServiceServer::IsLoopbackOrigin(std::string_view origin) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (StartsWithNoCase(origin, scheme)) return IsLoopbackHost(origin.substr(scheme.size()));
  }
  return false;
}

void ServiceServer::Answer(httplib::Response& res, const ResultInfo& result) {
  res.status = result.httpStatus;
  res.set_content(result.ToJson(), kJsonType);
}

// For answers given while body bytes may still be unread. On a connection kept alive, those bytes
// would be taken for the start of the next request, so the connection has to end with the answer.
void ServiceServer::Refuse(httplib::Response& res, const ResultInfo& result) {
  Answer(res, result);
  res.set_header("Connection", "close");
  GuardedServer::CloseAfterAnswer();
}

// Returns true when `res` already holds the answer. Framing is settled first because the later
// tests rely on `encodings` and `length`. The admin test comes before the method and route tests,
// so an outside peer gets the same 403 whether or not the admin path exists.
bool ServiceServer::Screen(const httplib::Request& req, httplib::Response& res) {
  GuardedServer::EnterBody();
  auto refuse = [&](int status, std::string msg) {
    if (m_options.logRequests)
      engine::Log::Info("{} {} refused before its body: {} {}", LogText(req.method),
                        LogText(req.path), status, msg);
    const int code = status == 404 ? ResultInfo::kUnknownRequest : ResultInfo::kBadField;
    Refuse(res, ResultInfo::Fail(code, std::move(msg), status));
    return true;
  };
  const size_t encodings = req.get_header_value_count("Transfer-Encoding");
  const size_t lengths = req.get_header_value_count("Content-Length");
  if (encodings > 0) {
    if (encodings > 1 || !EqualsNoCase(req.get_header_value("Transfer-Encoding"), "chunked"))
      return refuse(400, "Transfer-Encoding must be chunked");
    // Two framings of one body could be read two ways; neither is taken.
    if (lengths > 0) return refuse(400, "Content-Length and Transfer-Encoding together");
  }
  std::optional<std::uint64_t> length;
  // Repeated lengths are accepted when they agree: 5 and 5 count as 5, while 5 and 6 are refused.
  for (size_t i = 0; i < lengths; ++i) {
    const auto value = ParseContentLength(req.get_header_value("Content-Length", i));
    if (!value) return refuse(400, "Content-Length is not a number of bytes");
    if (length && *length != *value) return refuse(400, "Content-Length given twice");
    length = value;
  }
  // Refused at once, before a byte of it is read.
  if (length && *length > m_options.maxBodyBytes) return refuse(413, "request body too large");

  if (StartsWith(req.path, "/admin") && RefuseNonLoopback(req, res)) {
    // RefuseNonLoopback answers without closing the connection, and a body may still be on its
    // way.
    GuardedServer::CloseAfterAnswer();
    return true;
  }
  // A Content-Length of 0 is no body, so a GET that carries one is let through.
  const bool hasBody = encodings > 0 || (length && *length > 0);
  if (req.method != "GET" && req.method != "HEAD" && req.method != "POST")
    return refuse(405, "method not allowed");
  // Only POST is settled here, since the library would read its body before finding no route. An
  // unknown GET goes on to the library's own 404 and the error handler.
  if (req.method == "POST" && !TakesBody(req)) return refuse(404, "unknown request");
  if (hasBody && !TakesBody(req)) return refuse(400, "this request takes no body");
  // Without a length a request has no body; reading one up to the end of the connection is
  // what the library would do.
  if (req.method == "POST" && encodings == 0 && lengths == 0)
    return refuse(411, "Content-Length is required");
  return false;
}

// Query and body are decoded with the same pair list, which ToFields then turns into the field
// map, so a request may carry fields in either place. On false, `error` holds the message for the
// client.
bool ServiceServer::ReadFields(const httplib::Request& req, const std::string& body,
                               FormFields& fields, std::string& error) const {
  FormDecoder::Pairs pairs;
  // The raw target is used because the library's own parameters are already decoded.
  const size_t query = req.target.find('?');
  if (query != std::string::npos &&
      !FormDecoder::Decode(std::string_view(req.target).substr(query + 1), pairs, error))
    return false;
  if (!body.empty()) {
    // A prefix test, so a parameter after the type, as in "; charset=UTF-8", is accepted. An empty
    // body needs no Content-Type.
    if (!StartsWithNoCase(req.get_header_value("Content-Type"), kFormType)) {
      error = "the body must be " + std::string(kFormType);
      return false;
    }
    if (!FormDecoder::Decode(body, pairs, error)) return false;
  }
  return FormDecoder::ToFields(pairs, fields, error);
}

// Waits on the stop signal instead of sleeping, so Stop can cut the delay short. Returns true when
// the full time has passed and false when the service is stopping; m_stalled counts the handlers
// inside, for HandleAdminList.
bool ServiceServer::Stall(double seconds) {
  ++m_stalled;
  std::unique_lock lock(m_stopMutex);
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds));
  // The predicate covers both a spurious wake-up and a stop that came before the wait began.
  m_stopSignal.wait_until(lock, until, [this] { return m_stopping; });
  --m_stalled;
  return !m_stopping;
}

// Returns true when the fault has settled the answer. A stall that runs its full time returns
// false, so HandleRequest goes on and gives the normal answer, only late.
bool ServiceServer::PlayFault(const Fault& fault, const httplib::Request& req,
                              httplib::Response& res) {
  switch (fault.kind) {
    case Fault::Kind::Status500:
      res.status = 500;
      res.set_content("service fault: internal server error\n", "text/plain");
      return true;
    case Fault::Kind::NotJson:
      res.status = 200;
      res.set_content("<html><body>service fault: this is not JSON</body></html>\n", "text/html");
      return true;
    case Fault::Kind::Close:
      // On success `res` is left untouched, since nothing the library writes afterwards can reach
      // the client.
      if (!ShutDownConnection(req)) {
        engine::Log::Warning("close fault: the connection of {}:{} was not found",
                             LogText(req.remote_addr), req.remote_port);
        res.status = 500;
        res.set_header("Connection", "close");
      }
      return true;
    case Fault::Kind::Stall:
      if (Stall(fault.seconds)) return false;
      Answer(res, ResultInfo::Fail(ResultInfo::kInternal, "service stopping", 503));
      return true;
  }
  return false;
}

void ServiceServer::HandleRequest(const httplib::Request& req, httplib::Response& res,
                                  const std::string& body) {
  // Group 1 of the route pattern, which is the path after kPrefix.
  const std::string name = req.matches[1];
  // Faults are looked up before the name, fields and signature are checked, so one set on a name
  // plays even for an unknown or badly signed request.
  if (const auto fault = m_faults.Find(name)) {
    if (m_options.logRequests)
      engine::Log::Info("{} {}{}: playing fault {}", LogText(req.method), kPrefix, LogText(name),
                        FaultTable::KindName(fault->kind));
    if (PlayFault(*fault, req, res)) return;
  }
  ResultInfo result;
  FormFields fields;
  std::string error;
  // Each step relies on the one before: the signature needs decoded fields, and the service is
  // handed only known names whose signature matched.
  if (!GameService::IsKnownRequest(name)) {
    result = ResultInfo::Fail(ResultInfo::kUnknownRequest, "unknown request", 404);
  } else if (!ReadFields(req, body, fields, error)) {
    result = ResultInfo::Fail(ResultInfo::kBadField, error, 400);
  } else if (!m_signer.Verify(fields)) {
    // No HTTP status is given, so Fail's default of 200 applies and the client learns of the
    // failure from the code.
    result = ResultInfo::Fail(ResultInfo::kBadSign, "bad sign");
  } else {
    // Caught here, not left to the server's exception handler, so that the request still gets its
    // log line below with user and code.
    try {
      result = m_service.Handle(name, fields);
    } catch (const std::exception& e) {
      engine::Log::Error("{}{} failed: {}", kPrefix, LogText(name), LogText(e.what()));
      result = ResultInfo::Fail(ResultInfo::kInternal, "internal error", 500);
    }
  }
  if (m_options.logRequests)
    engine::Log::Info("{} {}{} user={} -> {} code {}", LogText(req.method), kPrefix, LogText(name),
                      fields.count("UserId") ? LogText(fields["UserId"]) : "-", result.httpStatus,
                      result.code);
  Answer(res, result);
}

// Returns true once it has refused. The peer address alone does not settle it: a browser on this
// machine is a loopback peer whatever page it shows. The Host test turns away names that merely
// resolve here, and the Origin test turns away pages served from elsewhere. A client that sends no
// Origin skips that last test.
bool ServiceServer::RefuseNonLoopback(const httplib::Request& req, httplib::Response& res) {
  std::string why;
  if (!IsLoopbackAddress(req.remote_addr)) {
    why = "admin endpoints answer loopback peers only";
  } else if (!IsLoopbackHost(req.get_header_value("Host"))) {
    why = "admin endpoints answer requests for a loopback Host only";
  } else if (req.has_header("Origin") && !IsLoopbackOrigin(req.get_header_value("Origin"))) {
    why = "admin endpoints answer pages from a loopback Origin only";
  } else {
    return false;
  }
  engine::Log::Warning("admin request from {} (Host {}, Origin {}) refused: {}",
                       LogText(req.remote_addr), LogText(req.get_header_value("Host")),
                       LogText(req.get_header_value("Origin")), why);
  Answer(res, ResultInfo::Fail(ResultInfo::kRefused, why, 403));
  return true;
}

// The fields need no signature; Screen has already limited access to loopback before the body was
// read.
void ServiceServer::HandleAdminFault(const httplib::Request& req, httplib::Response& res,
                                     const std::string& body) {
  FormFields fields;
  std::string error;
  if (!ReadFields(req, body, fields, error)) {
    Answer(res, ResultInfo::Fail(ResultInfo::kBadField, error, 400));
    return;
  }
  const std::string name = fields.count("name") ? fields["name"] : "";
  const std::string kind = fields.count("kind") ? fields["kind"] : "";
  const std::string arg = fields.count("arg") ? fields["arg"] : "";
  if (name.empty() || kind.empty()) {
    Answer(res, ResultInfo::Fail(ResultInfo::kBadField, "fields name and kind are required", 400));
    return;
  }
  // "none" removes the entry for the name and is settled before ParseFault, so any `arg` sent with
  // it is ignored.
  if (kind == "none") {
    m_faults.Clear(name);
    engine::Log::Info("admin: fault on {} cleared", LogText(name));
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    Answer(res, ResultInfo::Ok({{"name", name}, {"kind", "none"}}));
    return;
  }
  const auto fault = FaultTable::ParseFault(kind, arg, error);
  if (!fault) {
    Answer(res, ResultInfo::Fail(ResultInfo::kBadField, error, 400));
    return;
  }
  // The name is not checked against the known requests, so a fault can be set on any name.
  m_faults.Set(name, *fault);
  engine::Log::Info("admin: fault {} set on {}", LogText(kind), LogText(name));
  Answer(res, ResultInfo::Ok({{"name", name}, {"kind", kind}, {"arg", arg}}));
}

void ServiceServer::HandleAdminReset(const httplib::Request&, httplib::Response& res,
                                     const std::string&) {
  // Empties the table only. A stall already under way keeps waiting, since it watches m_stopping
  // and not the table.
  m_faults.Reset();
  engine::Log::Info("admin: all faults cleared");
  Answer(res, ResultInfo::Ok(nlohmann::json::object()));
}

void ServiceServer::HandleAdminList(const httplib::Request&, httplib::Response& res,
                                    const std::string&) {
  // Made an array explicitly, so that an empty table is listed as [] and not as null.
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [name, fault] : m_faults.List())
    list.push_back(
        {{"name", name}, {"kind", FaultTable::KindName(fault.kind)}, {"seconds", fault.seconds}});
  Answer(res, ResultInfo::Ok({{"faults", list}, {"stalled", m_stalled.load()}}));
}

}  // namespace service
