// Text-to-vector, clock and time-text helpers, and the network query.

#include "game/device/BravaUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/app/EngineServices.h"
#include "engine/net/HttpClient.h"
#include "game/device/ZebUtility.h"
#include "game/procedure/GameEntry.h"

namespace {

using game::BravaUtil;
using game::ZebUtility;

// Brackets and empty parts between commas are skipped, so ",,(4,,5),,6," still yields 4, 5 and 6.
// A wrong count gives the zero vector without an exception, as with two or four numbers. Only a
// part that is not a number makes the call throw.
TEST(BravaUtilTest, StringToVector3NeedsExactlyThreeNumbers) {
  struct Case {
    const char* text;
    engine::Vector3 expected;
  };
  const Case cases[] = {
      {"(1, 2, 3)", {1, 2, 3}},    {"1,2,3", {1, 2, 3}}, {"(-1.5,0,2e1)", {-1.5f, 0, 20}},
      {",,(4,,5),,6,", {4, 5, 6}}, {"1,2", {0, 0, 0}},   {"(1,2,3,4)", {0, 0, 0}},
      {"()", {0, 0, 0}},           {"", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BravaUtil::StringToVector3(c.text), c.expected);
  }
  EXPECT_THROW(BravaUtil::StringToVector3("(1,two,3)"), std::invalid_argument);
}

TEST(BravaUtilTest, TimeTextsHaveTwoDigitsAPart) {
  const std::pair<int, const char*> minutes[] = {
      {0, "00:00"}, {59, "00:59"}, {75, "01:15"}, {600, "10:00"}, {3725, "62:05"}, {6000, "100:00"},
  };
  // Minutes are not wrapped at 60, as there is no hour part: 3725 is 62 * 60 + 5, giving "62:05".
  // Two digits are a minimum, so 6000 seconds gives "100:00".
  for (const auto& [seconds, text] : minutes) EXPECT_EQ(BravaUtil::ConvertTime(seconds), text);
  const std::pair<int, const char*> hours[] = {
      {0, "00:00:00"},     {59, "00:00:59"},      {3725, "01:02:05"},
      {86399, "23:59:59"}, {360000, "100:00:00"},
  };
  for (const auto& [seconds, text] : hours) EXPECT_EQ(BravaUtil::ConvertTimeHMS(seconds), text);
}

// Runs with the local time zone set to a fixed offset, restoring the previous one afterwards.
class TimeZoneTest : public ::testing::Test {
 protected:
  ~TimeZoneTest() override {
    // An empty optional means TZ was not set at all, so it is removed again; setting it to an
    // empty text would be a different state.
    if (m_saved) {
      setenv("TZ", m_saved->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    ZebUtility::SetClock(nullptr);
  }
  // POSIX form: "XYZ-9" is nine hours east of UTC.
  void SetZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  void SetNow(int64_t ms) {
    // The time is captured by value because the lambda outlives this call.
    ZebUtility::SetClock([ms] { return ms; });
  }

 private:
  // Read while the fixture is constructed, before a test can call SetZone(). The text is copied
  // because a later setenv may invalidate the pointer from getenv.
  std::optional<std::string> m_saved =
      std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST_F(TimeZoneTest, CurrentTimeRoundsHalvesToEvenWithoutWrapping) {
  const std::pair<int64_t, int64_t> cases[] = {
      {1499, 1},
      {1500, 2},
      {2500, 2},
      {2501, 3},
      {1714564800499, 1714564800},
      {5000000000000, 5000000000},  // beyond 32 bits, unlike ZebUtility's
  };
  // 1500 ms is 1.5 s and goes up to 2, while 2500 ms is 2.5 s and goes down to 2: both halves land
  // on the even second.
  for (const auto& [ms, seconds] : cases) {
    SetNow(ms);
    EXPECT_EQ(BravaUtil::GetCurrentTimeSeconds(), seconds) << ms;
    EXPECT_EQ(BravaUtil::GetCurrentTimeMillions(), ms);
  }
  SetNow(5000000000000);
  // The 32-bit result wraps: 5000000000 - 4294967296 = 705032704.
  EXPECT_EQ(ZebUtility::GetCurrentTimeSeconds(), 705032704);
}

TEST_F(TimeZoneTest, IgnoringTheTimeZoneAddsTheLocalOffset) {
  SetNow(1714575600000);
  const std::pair<const char*, int64_t> zones[] = {
      {"UTC0", 0}, {"XYZ-9", 9 * 3600}, {"XYZ+5", -5 * 3600}, {"XYZ-5:30", 19800}};
  // The sign in a POSIX zone is reversed, so "XYZ+5" lies west of UTC and gives -18000. "XYZ-5:30"
  // gives 5.5 * 3600 = 19800.
  for (const auto& [zone, offset] : zones) {
    SCOPED_TRACE(zone);
    SetZone(zone);
    EXPECT_EQ(BravaUtil::GetCurrentTimeSecondsIgnoreTimeZone(), 1714575600 + offset);
  }
}

TEST_F(TimeZoneTest, SameDayComparesLocalDates) {
  // 2024-05-01 14:59:59 and 15:00:00 UTC: one day in UTC, midnight between them at UTC+9.
  const int64_t before = 1714575599;
  const int64_t after = 1714575600;
  SetZone("UTC0");
  EXPECT_TRUE(BravaUtil::SameDay(before, after));
  SetZone("XYZ-9");
  EXPECT_FALSE(BravaUtil::SameDay(before, after));
  const std::tm local = BravaUtil::ConverIntDataTime(after);
  EXPECT_EQ(local.tm_year + 1900, 2024);
  EXPECT_EQ(local.tm_mon + 1, 5);
  EXPECT_EQ(local.tm_mday, 2);
  EXPECT_EQ(local.tm_hour, 0);
  // At UTC+9 `after` is local midnight, so 86399 seconds later is 23:59:59 of that day and 86400
  // is the next midnight.
  EXPECT_TRUE(BravaUtil::SameDay(after, after + 86399));
  EXPECT_FALSE(BravaUtil::SameDay(after, after + 86400));
  // A year apart on the same month and day is not the same day.
  EXPECT_FALSE(BravaUtil::SameDay(after, after + 365 * 86400));
}

TEST(BravaUtilTest, NetworkFollowsTheWebClientsReachability) {
  EXPECT_FALSE(BravaUtil::HasNetwork()) << "no web client";
  engine::HttpClient web;
  engine::EngineServices services;
  services.webRequest = &web;
  game::GameEntry::InitBuiltinComponents(services);
  EXPECT_TRUE(BravaUtil::HasNetwork());
  web.SetReachable(false);
  EXPECT_FALSE(BravaUtil::HasNetwork());
  // GameEntry was given the address of the local `web`, so it is cleared before that object goes
  // out of scope.
  game::GameEntry::Clear();
}

}  // namespace
