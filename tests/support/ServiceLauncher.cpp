/*
 * Runs a program through fork and execve and follows it through its output file and waitpid. Start
 * polls that file for the ready pattern while checking that the child still lives; Stop, Running
 * and WaitForExit each reap the child once it has ended. A positive m_pid means a child not yet
 * reaped, and reaping resets it to -1, so no later signal can reach a process that has since been
 * given the same id.
 */
#include "support/ServiceLauncher.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
// GCC's flow analysis under the sanitizers reports a false maybe-uninitialized inside
// libstdc++'s regex executor; the warning sits in the header, so it is quieted there only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>
#include <string_view>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

constexpr auto kStopTimeout = std::chrono::seconds(10);

// Copies the parent's environment without the names in either list, then appends the `set` pairs.
// A name to be set therefore appears once even if inherited, and one in both lists ends up set.
std::vector<std::string> ChildEnvironment(
    const std::vector<std::string>& unset,
    const std::vector<std::pair<std::string, std::string>>& set) {
  // The '=' check keeps a name from matching a longer one: "PATH" matches "PATH=/bin" but not
  // "PATHS=/bin".
  auto named = [](std::string_view entry, const std::string& name) {
    return entry.size() > name.size() && entry.substr(0, name.size()) == name &&
           entry[name.size()] == '=';
  };
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    bool dropped = false;
    for (const std::string& name : unset) dropped = dropped || named(entry, name);
    for (const auto& [name, value] : set) dropped = dropped || named(entry, name);
    if (!dropped) env.emplace_back(entry);
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  return env;
}

// The pointers lead into `texts`, which must outlive them unchanged; the closing null is the end
// mark execve needs.
std::vector<char*> CStrings(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

int StatusOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ServiceLauncher::ServiceLauncher(Options options) : m_options(std::move(options)) {}

ServiceLauncher::~ServiceLauncher() {
  Stop();
}

bool ServiceLauncher::Start() {
  // While a child is held, a second call starts nothing and repeats the first result.
  if (m_pid > 0) return m_ready;
  std::vector<std::string> args;
  args.push_back(m_options.executable.string());
  args.insert(args.end(), m_options.args.begin(), m_options.args.end());
  std::vector<std::string> env =
      ChildEnvironment(m_options.unsetEnvironment, m_options.setEnvironment);
  std::vector<char*> argv = CStrings(args);
  std::vector<char*> envp = CStrings(env);

  // Truncating removes an earlier run's output, whose ready line would otherwise match at once.
  const int out = ::open(m_options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return false;
  // The argument and environment arrays are built before the fork, so the child only makes system
  // calls. If execve fails, it exits with 127, which the loop below reaps as an early exit.
  m_pid = ::fork();
  if (m_pid == 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out);
  if (m_pid < 0) return false;

  const std::regex ready(m_options.readyPattern);
  const auto deadline = std::chrono::steady_clock::now() + m_options.startTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    std::smatch match;
    const std::string text = Output();
    if (std::regex_search(text, match, ready)) {
      if (match.size() > 1) m_port = std::stoi(match[1]);
      m_ready = true;
      return true;
    }
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      m_exitStatus = StatusOf(status);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // On a timeout the child keeps running and m_pid stays set, so Stop() can still end it.
  return false;
}

std::string ServiceLauncher::Output() const {
  std::ifstream in(m_options.outputFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int ServiceLauncher::Stop() {
  if (m_pid <= 0) return -1;
  ::kill(m_pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return StatusOf(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, &status, 0);
  m_pid = -1;
  return -1;
}

bool ServiceLauncher::Running() {
  if (m_pid <= 0) return false;
  int status = 0;
  if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
  m_pid = -1;
  m_exitStatus = StatusOf(status);
  return false;
}

int ServiceLauncher::WaitForExit() {
  // Already reaped by Start or Running: gives the kept status, or -1 if there is none. Otherwise
  // the wait below has no time limit.
  if (m_pid <= 0) return m_exitStatus.value_or(-1);
  int status = 0;
  ::waitpid(m_pid, &status, 0);
  m_pid = -1;
  m_exitStatus = StatusOf(status);
  return *m_exitStatus;
}

}  // namespace testsupport
