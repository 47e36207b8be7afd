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
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace service {

class GameService;

// The HTTP face of the service (cpp-httplib, one thread pool): request names under "/plimo/"
// as form posts or GET queries, each signature-checked before GameService answers; faults
// played per request name; loopback-only admin endpoints to change faults at run time.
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

 private:
  void InstallRoutes();
  // Handlers take the request body as read (empty for GET).
  void HandleRequest(const httplib::Request& req, httplib::Response& res, const std::string& body);
  void HandleAdminFault(const httplib::Request& req, httplib::Response& res,
                        const std::string& body);
  void HandleAdminReset(const httplib::Request& req, httplib::Response& res, const std::string&);
  void HandleAdminList(const httplib::Request& req, httplib::Response& res, const std::string&);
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
  std::unique_ptr<httplib::Server> m_server;
  std::mutex m_stopMutex;
  std::condition_variable m_stopSignal;
  bool m_stopping = false;
  bool m_running = false;
  std::atomic<int> m_stalled{0};  // requests held back by a stall fault right now
};

}  // namespace service
