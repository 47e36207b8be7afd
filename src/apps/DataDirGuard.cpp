#include <iostream>

#include "apps/Commands.h"
#include "engine/core/Paths.h"
#include "engine/framework/DataDirLock.h"

namespace apps {

std::unique_ptr<engine::DataDirLock> LockDataDir(const std::string& dataDirOption,
                                                 std::string_view command) {
  // The same folder the application will open: the option, else the default.
  if (!dataDirOption.empty()) engine::Paths::SetDataDir(dataDirOption);
  std::string error;
  auto lock = engine::DataDirLock::Acquire(engine::Paths::DataDir(), &error);
  if (!lock) {
    std::cerr << "stackworks " << command << ": " << error << "\n";
  } else if (!lock->Held()) {
    std::cerr << "stackworks " << command << ": warning: " << error << "\n";
  }
  return lock;
}

}  // namespace apps
