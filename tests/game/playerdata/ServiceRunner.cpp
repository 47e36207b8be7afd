#include "ServiceRunner.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace playerdatatest {
namespace {

const std::filesystem::path kServiceExe =
    std::filesystem::path(STACKWORKS_BINARY_DIR) / "service" / "stackworks-service";

}  // namespace

ServiceRunner::ServiceRunner(const std::filesystem::path& dir)
    : m_dir(dir), m_config(dir / "client.json"), m_output(dir / "service.out") {
  std::ofstream(dir / "sign.key") << kSignKey << "\n";
  std::ofstream(m_config) << R"({"baseUrl": "http://127.0.0.1:8402/plimo/", "bossId": "84933",
    "appVersion": "1.0.0", "signKeyFile": "sign.key",
    "versionCheck": {"AdOut_Interval": 120, "AdOut_Interval_NewUser": 180, "AbTest_Local": 0}})";
}

ServiceRunner::~ServiceRunner() {
  Stop();
}

bool ServiceRunner::Start() {
  std::error_code ec;
  if (!std::filesystem::exists(kServiceExe, ec)) {
    std::ofstream(m_output) << "no service executable at " << kServiceExe.string()
                            << " (build the stackworks-service target)\n";
    return false;
  }
  std::vector<std::string> args = {kServiceExe.string(),
                                   "--listen",
                                   "127.0.0.1:0",
                                   "--db",
                                   (m_dir / "service.db").string(),
                                   "--config",
                                   m_config.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The service takes its signing key from the configuration written above, not from a key
  // the environment might hold.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("STACKWORKS_SIGN_KEY=", 0) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int out = ::open(m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return false;
  m_pid = fork();
  if (m_pid == 0) {
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  ::close(out);
  if (m_pid < 0) return false;

  const std::regex ready(R"(listening on http://127\.0\.0\.1:(\d+))");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::smatch match;
    const std::string text = Output();
    if (std::regex_search(text, match, ready)) {
      m_port = std::stoi(match[1]);
      return true;
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string ServiceRunner::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(m_port) + "/plimo/";
}

std::string ServiceRunner::Output() const {
  std::ifstream in(m_output, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int ServiceRunner::RequestCount(const std::string& apiName) const {
  const std::string text = Output();
  int count = 0;
  for (size_t at = text.find(apiName); at != std::string::npos; at = text.find(apiName, at + 1))
    ++count;
  return count;
}

void ServiceRunner::Stop() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(m_pid, SIGKILL);
  waitpid(m_pid, &status, 0);
  m_pid = -1;
}

}  // namespace playerdatatest
