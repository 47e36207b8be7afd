#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "service/FormFields.h"
#include "support/ServiceLauncher.h"

namespace servicetest {

// The development signing key of the test configuration, and another one for the environment
// override.
inline constexpr const char* kFileKey = "00112233445566778899aabbccddeeff";
inline constexpr const char* kEnvKey = "ffeeddccbbaa99887766554433221100";

// Writes client.json (with the given version-check section) and sign.key into `dir`; returns
// the configuration file's path.
std::filesystem::path WriteTestConfig(const std::filesystem::path& dir,
                                      const std::string& versionCheckJson =
                                          R"({"AdOut_Interval": 90, "AdOut_Interval_NewUser": 240,
                                              "AbTest_Local": 2})");

// The real stackworks-service executable as a child process, its output captured in a file.
class ServiceProcess {
 public:
  struct Options {
    std::filesystem::path config;
    std::filesystem::path db;
    std::string listen = "127.0.0.1:0";
    std::vector<std::string> extraArgs;
    // Value of STACKWORKS_SIGN_KEY for the child; unset when absent.
    std::optional<std::string> envSignKey;
  };

  explicit ServiceProcess(Options options, std::filesystem::path outputFile);
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // Starts the child and waits for its "listening" line. False when it exited first or never
  // became ready; Output() then tells why.
  bool Start();
  int Port() const { return m_launcher.Port(); }
  pid_t Pid() const { return m_launcher.Pid(); }
  std::string Output() const;
  // SIGTERM, then the exit status (-1 when it had to be killed or ended by a signal).
  int Stop();
  // Waits for a child that is expected to end on its own; its exit status.
  int WaitForExit();

  httplib::Client Client() const;

 private:
  testsupport::ServiceLauncher m_launcher;
};

// The common fields the game's client sends with every request once it has logged in: its
// UserId is then the device's UID.
service::FormFields CommonFields(const std::string& userId);
// Adds "Sign" computed with `key` and turns the fields into form parameters.
httplib::Params SignedParams(service::FormFields fields, const std::string& key = kFileKey);

}  // namespace servicetest
