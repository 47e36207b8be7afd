#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "support/ServiceLauncher.h"

namespace playerdatatest {

// The real stackworks-service of this build as a child process on a free loopback port, with a
// configuration (client.json and its signing key) written into `dir`. Stopped when destroyed.
class ServiceRunner {
 public:
  static constexpr const char* kSignKey = "0123456789abcdef0123456789abcdef";

  explicit ServiceRunner(const std::filesystem::path& dir);
  ~ServiceRunner();
  ServiceRunner(const ServiceRunner&) = delete;
  ServiceRunner& operator=(const ServiceRunner&) = delete;

  // Starts the service and waits until it listens. False (with Output() telling why) when the
  // executable is missing or the service did not come up.
  bool Start();
  // "http://127.0.0.1:<port>/plimo/".
  std::string BaseUrl() const;
  const std::filesystem::path& ConfigFile() const { return m_config; }
  std::string Output() const;
  // Plays `kind` ("status500", "notjson", "none" to clear) for every request of `apiName`, set
  // at run time through the service's admin endpoint. False when the service refused.
  bool SetFault(const std::string& apiName, const std::string& kind);
  // How many requests of `apiName` the service logged.
  int RequestCount(const std::string& apiName) const;
  void Stop();

 private:
  std::filesystem::path m_dir;
  std::filesystem::path m_config;
  std::filesystem::path m_output;
  std::unique_ptr<testsupport::ServiceLauncher> m_launcher;
};

}  // namespace playerdatatest
