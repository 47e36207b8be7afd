// Device helpers: MD5, the wall clock, local date-times and the device identity.

#include <regex>

#include <gtest/gtest.h>

#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/SettingStore.h"
#include "game/device/DeviceInfo.h"
#include "game/device/ZebUtility.h"
#include "game/procedure/GameEntry.h"
#include "support/TempDir.h"

namespace {

using game::ZebUtility;

TEST(ZebUtilityTest, Md5MatchesTheReferenceVectors) {
  // RFC 1321, appendix A.5.
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ZebUtility::Md5(text), digest);
  }
  // UTF-8 bytes as they are: "é" is C3 A9.
  EXPECT_EQ(ZebUtility::Md5("\xc3\xa9"), ZebUtility::Md5(std::string{'\xc3', '\xa9'}));
  EXPECT_NE(ZebUtility::Md5("\xc3\xa9"), ZebUtility::Md5("\xe9"));
}

class ClockTest : public ::testing::Test {
 protected:
  ~ClockTest() override { ZebUtility::SetClock(nullptr); }
  void SetNow(int64_t ms) {
    ZebUtility::SetClock([ms] { return ms; });
  }
};

TEST_F(ClockTest, CurrentSecondsRoundToTheNearestSecond) {
  const std::pair<int64_t, int64_t> cases[] = {
      {1714564800000, 1714564800}, {1714564800499, 1714564800}, {1714564800501, 1714564801}};
  for (const auto& [ms, seconds] : cases) {
    SetNow(ms);
    EXPECT_EQ(ZebUtility::GetCurrentTimeSeconds(), seconds) << ms;
  }
}

TEST_F(ClockTest, TimestampTextGivesTheLocalDateTime) {
  const std::tm fromSeconds = ZebUtility::TimestampToDatetime("1714564800");
  const std::tm fromMillis = ZebUtility::TimestampToDatetime("1714564800123");
  EXPECT_EQ(ZebUtility::FormatDateTime(fromSeconds), ZebUtility::FormatDateTime(fromMillis));
  EXPECT_EQ(ZebUtility::FormatDateTime(fromSeconds),
            ZebUtility::FormatDateTime(ZebUtility::LocalDateTime(1714564800)));
  for (const char* bad : {"", "12ab", "-", " 17"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ZebUtility::TimestampToDatetime(bad), std::invalid_argument);
  }
}

TEST_F(ClockTest, DateTimeTextHasTheFixedLayout) {
  std::tm moment{};
  moment.tm_year = 2024 - 1900;
  moment.tm_mon = 0;
  moment.tm_mday = 2;
  moment.tm_hour = 3;
  moment.tm_min = 4;
  moment.tm_sec = 5;
  EXPECT_EQ(ZebUtility::FormatDateTime(moment), "2024-01-02 03:04:05");
  SetNow(1714564800000);
  EXPECT_TRUE(std::regex_match(ZebUtility::LocalNowText(),
                               std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));
}

TEST(DeviceInfoTest, UniqueIdentifierIsMadeOnceAndKeptAcrossRuns) {
  testsupport::TempDir dir("stackworks-device");
  std::string first;
  {
    engine::DeviceDatabase database(dir.path());
    engine::SettingStore settings(database);
    engine::EngineServices services;
    services.setting = &settings;
    game::GameEntry::InitBuiltinComponents(services);
    first = game::DeviceInfo::UniqueIdentifier();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_EQ(game::DeviceInfo::UniqueIdentifier(), first);
    game::GameEntry::Clear();
  }
  engine::DeviceDatabase database(dir.path());
  engine::SettingStore settings(database);
  engine::EngineServices services;
  services.setting = &settings;
  game::GameEntry::InitBuiltinComponents(services);
  EXPECT_EQ(game::DeviceInfo::UniqueIdentifier(), first) << "read back in the next run";

  // A damaged value is replaced by a fresh id.
  settings.SetString(game::DeviceInfo::kUniqueIdKey, "not-an-id");
  const std::string replaced = game::DeviceInfo::UniqueIdentifier();
  EXPECT_TRUE(std::regex_match(replaced, std::regex("[0-9a-f]{32}")));
  EXPECT_NE(replaced, first);
  game::GameEntry::Clear();
}

}  // namespace
