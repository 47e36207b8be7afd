#pragma once

#include <string>

namespace game {

// Calls into the app's host activity (on a phone, the Android activity; on a desktop, the
// engine's desktop host), reached through GameEntry::Host().
class Native {
 public:
  // The host's "trackerData" method with three texts (action, first and second parameter).
  static void TrackerData(const std::string& action, const std::string& param1,
                          const std::string& param2);
};

}  // namespace game
