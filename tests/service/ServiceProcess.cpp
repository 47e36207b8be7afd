#include "ServiceProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "service/RequestSigner.h"

extern char** environ;

namespace servicetest {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kStopTimeout = std::chrono::seconds(10);

std::vector<std::string> ChildEnvironment(const std::optional<std::string>& signKey) {
  std::vector<std::string> env;
  const std::string name = "STACKWORKS_SIGN_KEY=";
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, name.size()) != name) env.emplace_back(*e);
  if (signKey) env.push_back(name + *signKey);
  return env;
}

std::vector<char*> CStrings(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Exit status of a finished child, -1 for a signal.
int StatusOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::filesystem::path WriteTestConfig(const std::filesystem::path& dir,
                                      const std::string& versionCheckJson) {
  std::ofstream(dir / "sign.key") << kFileKey << "\n";
  const auto config = dir / "client.json";
  std::ofstream(config) << R"({"baseUrl": "http://127.0.0.1:8402/plimo/", "bossId": "84933",
    "signKeyFile": "sign.key", "redeemCodes": {"WELCOME": "Gold:100"},
    "versionCheck": )" << versionCheckJson
                        << "}";
  return config;
}

ServiceProcess::ServiceProcess(Options options, std::filesystem::path outputFile)
    : m_options(std::move(options)), m_outputFile(std::move(outputFile)) {}

ServiceProcess::~ServiceProcess() {
  if (m_pid > 0) Stop();
}

bool ServiceProcess::Start() {
  std::vector<std::string> args = {
      STACKWORKS_SERVICE_EXE, "--listen", m_options.listen,         "--db",
      m_options.db.string(),  "--config", m_options.config.string()};
  args.insert(args.end(), m_options.extraArgs.begin(), m_options.extraArgs.end());
  std::vector<std::string> env = ChildEnvironment(m_options.envSignKey);
  std::vector<char*> argv = CStrings(args);
  std::vector<char*> envp = CStrings(env);

  const int out = ::open(m_outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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

  const std::regex ready(R"(stackworks-service listening on http://[^:\s]+:(\d+))");
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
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
      m_exitStatus = StatusOf(status);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string ServiceProcess::Output() const {
  std::ifstream in(m_outputFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int ServiceProcess::Stop() {
  if (m_pid <= 0) return -1;
  ::kill(m_pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return StatusOf(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(m_pid, SIGKILL);
  waitpid(m_pid, &status, 0);
  m_pid = -1;
  return -1;
}

int ServiceProcess::WaitForExit() {
  if (m_pid <= 0) return m_exitStatus.value_or(-1);
  int status = 0;
  waitpid(m_pid, &status, 0);
  m_pid = -1;
  return StatusOf(status);
}

httplib::Client ServiceProcess::Client() const {
  httplib::Client client("127.0.0.1", m_port);
  client.set_connection_timeout(5);
  client.set_read_timeout(15);
  return client;
}

service::FormFields CommonFields(const std::string& userId) {
  return {{"UID", "device-1"}, {"BossId", "84933"}, {"UserId", userId}, {"AppVersion", "100"}};
}

httplib::Params SignedParams(service::FormFields fields, const std::string& key) {
  fields["Sign"] = service::RequestSigner(key).Sign(fields);
  return {fields.begin(), fields.end()};
}

}  // namespace servicetest
