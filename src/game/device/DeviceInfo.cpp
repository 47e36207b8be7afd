#include "game/device/DeviceInfo.h"

#include <random>

#include <sys/utsname.h>

#include "engine/core/Log.h"
#include "engine/framework/SettingStore.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

bool IsValidUniqueId(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Device ids must differ between devices, so they come from the system's entropy, not from the
// game's seeded random source (whose seed repeats across runs by design).
std::string NewUniqueId() {
  std::random_device entropy;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(32);
  while (id.size() < 32) {
    uint32_t bits = entropy();
    for (int i = 0; i < 8 && id.size() < 32; ++i, bits >>= 4) id += kHex[bits & 0x0f];
  }
  return id;
}

}  // namespace

std::string DeviceInfo::UniqueIdentifier() {
  engine::SettingStore& settings = GameEntry::Setting();
  std::string id = settings.GetString(kUniqueIdKey);
  if (IsValidUniqueId(id)) return id;
  if (!id.empty()) {
    engine::Log::Warning("device id \"{}\" in setting {} is malformed; a new one is made", id,
                         kUniqueIdKey);
  }
  id = NewUniqueId();
  settings.SetString(kUniqueIdKey, id);
  settings.Save();
  return id;
}

std::string DeviceInfo::Model() {
  utsname name{};
  if (uname(&name) != 0) return "unknown";
  return std::string(name.sysname) + " " + name.machine;
}

std::string DeviceInfo::PlatformName() {
  utsname name{};
  if (uname(&name) != 0) return "unknown";
  return name.sysname;
}

}  // namespace game
