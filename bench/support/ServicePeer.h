#pragma once

// The build's stackworks-service as a real peer for a benchmark: a child process on a free
// loopback port, with its own database in a temporary directory and the game's shipped client
// configuration (so that it checks the signatures the game makes with the shipped key).

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Paths.h"
#include "support/HeadlessGame.h"
#include "support/ServiceLauncher.h"
#include "support/TempDir.h"

namespace benchsupport {

class ServicePeer {
 public:
  ServicePeer() : m_dir("stackworks-bench-service") {}
  ~ServicePeer() {
    if (m_launcher) m_launcher->Stop();
  }
  ServicePeer(const ServicePeer&) = delete;
  ServicePeer& operator=(const ServicePeer&) = delete;

  // False when the service executable is missing or it did not come up; Output() says why.
  bool Start() {
    const std::filesystem::path exe = Executable();
    if (exe.empty()) {
      m_error = "no stackworks-service beside the benchmarks (build the stackworks-service target)";
      return false;
    }
    testsupport::ServiceLauncher::Options options;
    options.executable = exe;
    options.args = {"--listen", "127.0.0.1:0",
                    "--db",     (m_dir.path() / "service.db").string(),
                    "--config", (ContentRoot() / "config" / "client.json").string()};
    options.outputFile = m_dir.path() / "service.out";
    options.unsetEnvironment = {"STACKWORKS_SIGN_KEY"};
    m_launcher = std::make_unique<testsupport::ServiceLauncher>(options);
    return m_launcher->Start();
  }

  // "http://127.0.0.1:<port>/plimo/".
  std::string BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_launcher ? m_launcher->Port() : -1) + "/plimo/";
  }

  std::string Output() const {
    if (!m_error.empty()) return m_error;
    return m_launcher ? m_launcher->Output() : std::string();
  }

  // How many requests of `apiName` the service has logged (one line each).
  int RequestCount(const std::string& apiName) const {
    const std::string text = Output();
    int count = 0;
    for (size_t at = text.find(apiName); at != std::string::npos; at = text.find(apiName, at + 1))
      ++count;
    return count;
  }

 private:
  static std::filesystem::path Executable() {
    for (std::filesystem::path dir = engine::Paths::ExecutableDir(); !dir.empty();
         dir = dir.parent_path()) {
      const std::filesystem::path exe = dir / "service" / "stackworks-service";
      if (std::filesystem::exists(exe)) return exe;
      if (dir == dir.parent_path()) break;
    }
    return {};
  }

  testsupport::TempDir m_dir;
  std::unique_ptr<testsupport::ServiceLauncher> m_launcher;
  std::string m_error;
};

}  // namespace benchsupport
