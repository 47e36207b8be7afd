#pragma once

// The real stackworks-service on a free loopback port, for the duration of a test suite, with
// its fault table driven through the admin endpoint.

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "BackendWorld.h"
#include "support/ServiceLauncher.h"
#include "support/TempDir.h"

namespace backendtest {

class LocalService {
 public:
  LocalService() {
    std::ofstream(dir / "sign.key") << kTestKey << "\n";
    nlohmann::json doc = {
        {"baseUrl", "http://127.0.0.1:8402/plimo/"},
        {"bossId", "84933"},
        {"signKeyFile", "sign.key"},
        {"versionCheck", {{"AdOut_Interval", 90}, {"AdOut_Interval_NewUser", 240}}}};
    std::ofstream(dir / "service.json") << doc.dump(2);
    testsupport::ServiceLauncher::Options options;
    options.executable = STACKWORKS_SERVICE_EXE;
    options.args = {"--listen", "127.0.0.1:0",
                    "--db",     (dir / "service.db").string(),
                    "--config", (dir / "service.json").string(),
                    "--quiet"};
    options.outputFile = dir / "service.out";
    options.unsetEnvironment = {"STACKWORKS_SIGN_KEY"};
    launcher = std::make_unique<testsupport::ServiceLauncher>(options);
    if (!launcher->Start()) {
      throw std::runtime_error("stackworks-service did not start: " + launcher->Output());
    }
  }

  int Port() const { return launcher->Port(); }
  std::filesystem::path DatabasePath() const { return dir / "service.db"; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()) + "/plimo/"; }

  // A fault for one request name ("*" for all): status500, notjson, close, stall (arg seconds).
  void SetFault(const std::string& name, const std::string& kind, const std::string& arg = "") {
    httplib::Client client("127.0.0.1", Port());
    auto result =
        client.Post("/admin/fault", httplib::Params{{"name", name}, {"kind", kind}, {"arg", arg}});
    if (!result || result->status != 200) throw std::runtime_error("admin/fault refused");
  }
  void ResetFaults() {
    httplib::Client client("127.0.0.1", Port());
    auto result = client.Post("/admin/reset", httplib::Params{});
    if (!result || result->status != 200) throw std::runtime_error("admin/reset refused");
  }

  testsupport::TempDir dir{"stackworks-service"};
  std::unique_ptr<testsupport::ServiceLauncher> launcher;
};

// The "code" of a service answer, or none when the text is not an envelope.
inline std::optional<int> CodeOf(const std::string& body) {
  const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
  if (!doc.is_object() || !doc.contains("code") || !doc["code"].is_number_integer()) {
    return std::nullopt;
  }
  return doc["code"].get<int>();
}

}  // namespace backendtest
