#pragma once

#include <string>

namespace game {

// What the device tells about itself: a unique identifier that stays the same from run to run,
// the device model and the platform's name.
class DeviceInfo {
 public:
  // Settings-store key of the identifier, made once on the device's first run.
  static constexpr const char* kUniqueIdKey = "DeviceUniqueId";

  // 32 lowercase hexadecimal characters from the system's random device, stored (and saved at
  // once) in the framework settings the first time it is asked for.
  static std::string UniqueIdentifier();
  // The kernel's name and the machine's architecture, as the desktop reports them
  // ("Linux x86_64").
  static std::string Model();
  // The operating system's name ("Linux").
  static std::string PlatformName();
};

}  // namespace game
