#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// How capable the device is, in three levels; the game lowers resolution and material quality
// on the weaker ones.
enum class PerformanceLevel { Low = 0, Mid = 1, High = 2 };

// What the classification looks at.
struct DeviceMeasure {
  unsigned cores = 0;        // hardware threads; 0 when the system cannot tell
  uint64_t memoryBytes = 0;  // physical memory; 0 when the system cannot tell
};

// The device performance level of the framework.
//
// Rule (Classify): Low with fewer than 4 cores or less than 3 GiB of memory; High with 8 cores
// or more and at least 6 GiB; Mid otherwise. A figure the system cannot tell counts as the
// middle of the Mid band (4 cores, 4 GiB), so an unreadable measure neither raises nor lowers
// the level on its own.
//
// An override (a setting, the command line) replaces the measured level for the process.
class DevicePerformance {
 public:
  static constexpr unsigned kMidMinCores = 4;
  static constexpr unsigned kHighMinCores = 8;
  static constexpr uint64_t kGiB = 1024ull * 1024ull * 1024ull;
  static constexpr uint64_t kMidMinMemory = 3 * kGiB;
  static constexpr uint64_t kHighMinMemory = 6 * kGiB;

  static PerformanceLevel Classify(const DeviceMeasure& measure);
  // This machine's cores and physical memory.
  static DeviceMeasure Measure();

  // The override when set, else Classify(Measure()).
  static PerformanceLevel GetDevicePerformanceLevel();
  static void SetOverride(std::optional<PerformanceLevel> level);
  static std::optional<PerformanceLevel> Override();

  // "Low", "Mid", "High".
  static std::string_view LevelName(PerformanceLevel level);
  // "low" / "mid" / "high" in any case, or "0" / "1" / "2"; none for other text.
  static std::optional<PerformanceLevel> ParseLevel(std::string_view text);
};

}  // namespace engine
