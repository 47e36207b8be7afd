#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "service/FaultTable.h"
#include "service/FormFields.h"
#include "service/RequestSigner.h"
#include "service/ResultInfo.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace service {

class GameService;
class GuardedServer;

// The HTTP face of the service (cpp-httplib, one thread pool): request names under "/plimo/"
// as form posts or GET queries, each signature-checked before GameService answers; faults
// played per request name; loopback-only admin endpoints to change faults at run time. Every
// request is screened once its head is read (Screen), before any of its body is.
class ServiceServer {
 public:
  static constexpr std::string_view kPrefix = "/plimo/";

  struct Options {
    size_t maxBodyBytes = 4 * 1024 * 1024;
    int threads = 16;
    bool logRequests = true;
  };

  ServiceServer(GameService& service, const RequestSigner& signer, FaultTable& faults,
                Options options);
  ServiceServer(GameService& service, const RequestSigner& signer, FaultTable& faults);
  ~ServiceServer();
  ServiceServer(const ServiceServer&) = delete;
  ServiceServer& operator=(const ServiceServer&) = delete;

  // Binds the listening socket; port 0 picks a free one. Returns the bound port, or -1 when the
  // address cannot be bound (port taken, address not local).
  int Bind(const std::string& host, int port);
  // Serves until Stop(); false when it could not run.
  bool Run();
  // Thread-safe; also wakes stalled requests so that they finish at once.
  void Stop();

  // 127.0.0.0/8, ::1 and IPv4-mapped loopback.
  static bool IsLoopbackAddress(std::string_view address);
  // A Host header naming this machine's loopback: "localhost", a loopback address, "[::1]",
  // each with or without ":port".
  static bool IsLoopbackHost(std::string_view host);
  // An Origin header of a page served from loopback ("http://localhost:8402", ...).
  static bool IsLoopbackOrigin(std::string_view origin);

 private:
  void InstallRoutes();
  // Checks made once the head is read and before any body byte is: the framing of the body
  // (Content-Length, Transfer-Encoding), its size, and who may call the admin endpoints. True
  // when the request is answered here.
  bool Screen(const httplib::Request& req, httplib::Response& res);
  // A refusal that leaves the request's body unread: the connection ends after it.
  static void Refuse(httplib::Response& res, const ResultInfo& result);
  // Handlers take the request body as read (empty for GET).
  void HandleRequest(const httplib::Request& req, httplib::Response& res, const std::string& body);
  void HandleAdminFault(const httplib::Request& req, httplib::Response& res,
                        const std::string& body);
  void HandleAdminReset(const httplib::Request& req, httplib::Response& res, const std::string&);
  void HandleAdminList(const httplib::Request& req, httplib::Response& res, const std::string&);
  // Admin requests come from a loopback peer, for a loopback Host, from no page or a loopback
  // page: a web page elsewhere (or one reaching loopback through a renamed host) cannot change
  // faults.
  bool RefuseNonLoopback(const httplib::Request& req, httplib::Response& res);
  // Plays `fault`; true when the request is finished (no normal answer follows).
  bool PlayFault(const Fault& fault, const httplib::Request& req, httplib::Response& res);
  // Sleeps up to `seconds`; false when the server is stopping.
  bool Stall(double seconds);
  // Query fields and form-body fields together; a repeated key is an error.
  bool ReadFields(const httplib::Request& req, const std::string& body, FormFields& fields,
                  std::string& error) const;
  static void Answer(httplib::Response& res, const ResultInfo& result);

  GameService& m_service;
  const RequestSigner& m_signer;
  FaultTable& m_faults;
  Options m_options;
  std::unique_ptr<GuardedServer> m_server;
  std::mutex m_stopMutex;
  std::condition_variable m_stopSignal;
  bool m_stopping = false;
  bool m_running = false;
  std::atomic<int> m_stalled{0};  // requests held back by a stall fault right now
};

}  // namespace service
