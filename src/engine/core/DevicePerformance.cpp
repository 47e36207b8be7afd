/*
 * Rates the machine by its hardware threads and physical memory, and converts the resulting level
 * to and from text. A request for the level returns the override if there is one; otherwise it
 * measures and classifies again, as no result is cached. The override lives in a single
 * function-local static that the setter and both readers share.
 */
#include "engine/core/DevicePerformance.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>

namespace engine {
namespace {

std::optional<PerformanceLevel>& OverrideSlot() {
  static std::optional<PerformanceLevel> level;
  return level;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values, so each char goes in as unsigned.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

PerformanceLevel DevicePerformance::Classify(const DeviceMeasure& measure) {
  const unsigned cores = measure.cores == 0 ? kMidMinCores : measure.cores;
  const uint64_t memory = measure.memoryBytes == 0 ? 4 * kGiB : measure.memoryBytes;
  // One weak figure is enough for Low, while High needs both: 16 cores with 2 GiB is Low, 16 cores
  // with 4 GiB is Mid.
  if (cores < kMidMinCores || memory < kMidMinMemory) return PerformanceLevel::Low;
  if (cores >= kHighMinCores && memory >= kHighMinMemory) return PerformanceLevel::High;
  return PerformanceLevel::Mid;
}

DeviceMeasure DevicePerformance::Measure() {
  DeviceMeasure measure;
  measure.cores = std::thread::hardware_concurrency();
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // sysconf reports failure as -1, which the cast would turn into a huge size; memoryBytes then
  // stays 0, which Classify takes as unknown.
  if (pages > 0 && pageSize > 0)
    measure.memoryBytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  return measure;
}

PerformanceLevel DevicePerformance::GetDevicePerformanceLevel() {
  if (const std::optional<PerformanceLevel> level = OverrideSlot()) return *level;
  return Classify(Measure());
}

void DevicePerformance::SetOverride(std::optional<PerformanceLevel> level) {
  OverrideSlot() = level;
}

std::optional<PerformanceLevel> DevicePerformance::Override() {
  return OverrideSlot();
}

std::string_view DevicePerformance::LevelName(PerformanceLevel level) {
  switch (level) {
    case PerformanceLevel::Low:
      return "Low";
    case PerformanceLevel::Mid:
      return "Mid";
    case PerformanceLevel::High:
      return "High";
  }
  return "Unknown";
}

std::optional<PerformanceLevel> DevicePerformance::ParseLevel(std::string_view text) {
  const std::string lower = Lower(text);
  if (lower == "low" || lower == "0") return PerformanceLevel::Low;
  if (lower == "mid" || lower == "1") return PerformanceLevel::Mid;
  if (lower == "high" || lower == "2") return PerformanceLevel::High;
  return std::nullopt;
}

}  // namespace engine
