/*
 * Runs a program to completion with a merged environment and reports how it ended along with its
 * captured output. The call blocks until the child exits, and only then reads the log, so the text
 * includes everything the child wrote there.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>

#include "support/FileText.h"

extern char** environ;

namespace testsupport {

namespace {

// Comparing up to and including '=' keeps prefixes apart: "PATH=x" replaces "PATH=y" but not
// "PATHEXT=y". An assignment without '=' matches nothing.
bool SameName(std::string_view entry, std::string_view assignment) {
  const size_t eq = assignment.find('=');
  return eq != std::string_view::npos && entry.substr(0, eq + 1) == assignment.substr(0, eq + 1);
}

}  // namespace

ChildOutcome RunToExit(const std::vector<std::string>& args,
                       const std::vector<std::string>& extraEnv,
                       const std::filesystem::path& logFile) {
  std::vector<std::string> env(extraEnv);
  for (char** e = environ; *e != nullptr; ++e) {
    bool replaced = false;
    for (const std::string& x : extraEnv) replaced = replaced || SameName(*e, x);
    if (!replaced) env.emplace_back(*e);
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // These pointers refer into the strings of `env`, which must not change until the spawn is done.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Duplicating after the open makes both streams share one file offset, so neither overwrites the
  // other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);

  ChildOutcome outcome;
  int status = 0;
  // If the spawn fails, the outcome keeps its defaults, status -1 and signal 0.
  if (spawned == 0 && waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  }
  outcome.output = ReadText(logFile);
  return outcome;
}

}  // namespace testsupport
