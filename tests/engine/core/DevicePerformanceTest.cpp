/*
 * Checks how a device is sorted into Low, Mid or High and how that result can be overridden. A
 * table feeds core counts and memory sizes to Classify, a pure check that needs no particular
 * machine. The override test does measure the real machine, then swaps the level and puts it back,
 * since the override is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/DevicePerformance.h"

using engine::DeviceMeasure;
using engine::DevicePerformance;
using engine::PerformanceLevel;

namespace {

constexpr uint64_t kGiB = DevicePerformance::kGiB;

// The measure is given as cores, then bytes of memory; 0 stands for unknown.
struct ClassifyCase {
  const char* name;
  DeviceMeasure measure;
  PerformanceLevel expected;
};

class ClassifyTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyTest, SortsDevicesIntoThreeLevels) {
  EXPECT_EQ(DevicePerformance::Classify(GetParam().measure), GetParam().expected);
}

// The rows sit on the borders. Fewer than 4 cores or less than 3 GiB gives Low, and High needs
// both 8 cores and 6 GiB, so 8 cores with one byte less stay Mid. An unknown value neither lowers
// a device nor lets it reach High.
INSTANTIATE_TEST_SUITE_P(
    Rule, ClassifyTest,
    ::testing::Values(
        ClassifyCase{"TwoCores", {2, 16 * kGiB}, PerformanceLevel::Low},
        ClassifyCase{"ThreeCoresPlenty", {3, 32 * kGiB}, PerformanceLevel::Low},
        ClassifyCase{"LittleMemory", {8, 3 * kGiB - 1}, PerformanceLevel::Low},
        ClassifyCase{"FourCoresThreeGiB", {4, 3 * kGiB}, PerformanceLevel::Mid},
        ClassifyCase{"EightCoresJustBelowHighMemory", {8, 6 * kGiB - 1}, PerformanceLevel::Mid},
        ClassifyCase{"SevenCoresPlenty", {7, 16 * kGiB}, PerformanceLevel::Mid},
        ClassifyCase{"EightCoresSixGiB", {8, 6 * kGiB}, PerformanceLevel::High},
        ClassifyCase{"Workstation", {15, 24 * kGiB}, PerformanceLevel::High},
        ClassifyCase{"NothingKnown", {0, 0}, PerformanceLevel::Mid},
        ClassifyCase{"CoresUnknownMemoryLow", {0, 2 * kGiB}, PerformanceLevel::Low},
        ClassifyCase{"MemoryUnknownManyCores", {16, 0}, PerformanceLevel::Mid}),
    [](const auto& info) { return std::string(info.param.name); });

// Names match in any case, but the whole text must fit: a leading blank is refused.
TEST(DevicePerformanceTest, ParsesLevelNamesAndNumbers) {
  const struct {
    const char* text;
    std::optional<PerformanceLevel> expected;
  } cases[] = {{"low", PerformanceLevel::Low},
               {"Mid", PerformanceLevel::Mid},
               {"HIGH", PerformanceLevel::High},
               {"0", PerformanceLevel::Low},
               {"2", PerformanceLevel::High},
               {"medium", std::nullopt},
               {"", std::nullopt},
               {"3", std::nullopt},
               {" low", std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(DevicePerformance::ParseLevel(c.text), c.expected) << c.text;
}

TEST(DevicePerformanceTest, OverrideReplacesTheMeasuredLevelUntilCleared) {
  const PerformanceLevel measured = DevicePerformance::Classify(DevicePerformance::Measure());
  // Chosen to differ from the measured level on whatever machine runs this.
  const PerformanceLevel other =
      measured == PerformanceLevel::Low ? PerformanceLevel::High : PerformanceLevel::Low;
  DevicePerformance::SetOverride(other);
  EXPECT_EQ(DevicePerformance::GetDevicePerformanceLevel(), other);
  // Also keeps the override from leaking into later tests.
  DevicePerformance::SetOverride(std::nullopt);
  EXPECT_EQ(DevicePerformance::GetDevicePerformanceLevel(), measured);
}

TEST(DevicePerformanceTest, LevelNamesAreTheLogged) {
  EXPECT_EQ(DevicePerformance::LevelName(PerformanceLevel::Low), "Low");
  EXPECT_EQ(DevicePerformance::LevelName(PerformanceLevel::Mid), "Mid");
  EXPECT_EQ(DevicePerformance::LevelName(PerformanceLevel::High), "High");
}

}  // namespace
