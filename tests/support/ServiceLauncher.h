#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A server program run as a child process for a test (such as stackworks-service on a free
// loopback port), its standard output and error captured in a file. Start() returns once the
// output shows the ready line, whose first capture group, when the pattern has one, is the port
// it listens on. Any other program that announces itself with a line can be run the same way.
class ServiceLauncher {
 public:
  struct Options {
    std::filesystem::path executable;
    std::vector<std::string> args;
    std::filesystem::path outputFile;
    std::string readyPattern = R"(listening on http://[^\s]+:(\d+))";
    std::chrono::seconds startTimeout{20};
    // Environment variables the child must not inherit, and ones it gets set (name, value).
    std::vector<std::string> unsetEnvironment;
    std::vector<std::pair<std::string, std::string>> setEnvironment;
  };

  explicit ServiceLauncher(Options options);
  ~ServiceLauncher();
  ServiceLauncher(const ServiceLauncher&) = delete;
  ServiceLauncher& operator=(const ServiceLauncher&) = delete;

  // False when the child exited first, never became ready, or could not be started; Output()
  // then tells why.
  bool Start();
  // -1 until ready, and for a ready pattern without a capture group.
  int Port() const { return m_port; }
  // False once the child has ended (its status is then kept for WaitForExit).
  bool Running();
  std::string Output() const;
  // SIGTERM, then the exit status (-1 when it had to be killed or ended by a signal).
  int Stop();
  // Waits for a child expected to end on its own (also one that ended during Start); its exit
  // status, -1 for a signal.
  int WaitForExit();

 private:
  Options m_options;
  pid_t m_pid = -1;
  int m_port = -1;
  bool m_ready = false;
  std::optional<int> m_exitStatus;
};

}  // namespace testsupport
