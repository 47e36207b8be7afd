#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct ChildOutcome {
  int status = -1;  // exit status; -1 when it did not run or ended by a signal
  int signal = 0;   // the signal that ended it, or 0
  std::string output;
};

// Runs `args` (args[0] a path) to its end with standard output and error both in `logFile`;
// `extraEnv` entries ("NAME=value") replace inherited variables of the same name.
ChildOutcome RunToExit(const std::vector<std::string>& args,
                       const std::vector<std::string>& extraEnv,
                       const std::filesystem::path& logFile);

}  // namespace testsupport
