#include "game/device/Native.h"

#include "engine/host/HostActivity.h"
#include "game/procedure/GameEntry.h"

namespace game {

void Native::TrackerData(const std::string& action, const std::string& param1,
                         const std::string& param2) {
  // Fire-and-forget: the host reports its own failures.
  GameEntry::Host().Call("trackerData", {action, param1, param2});
}

}  // namespace game
