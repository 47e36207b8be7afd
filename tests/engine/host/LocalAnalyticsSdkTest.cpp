/*
 * Tests the local analytics SDK, which holds records in memory and appends them to analytics.jsonl
 * as JSON lines on Flush, and AnalyticsProperties, the ordered map that carries their data. The
 * fixture gives each test its own folder and a clock it can move, and the tests read the file back
 * to compare. A record takes the time, ids and super properties of the call that made it, so later
 * changes don't reach lines still waiting. The allocation tests first give the containers their
 * room and then count while the same objects are filled again.
 */
#include "engine/host/LocalAnalyticsSdk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "support/TempDir.h"
#include "support/alloc/AllocationCounter.h"

using engine::AnalyticsProperties;
using engine::AnalyticsValue;
using engine::LocalAnalyticsSdk;
using engine::Log;
using nlohmann::ordered_json;

namespace {

// A file that can't be opened gives an empty list. A line that isn't complete JSON makes parse
// throw, which fails the test.
std::vector<ordered_json> ReadLines(const std::filesystem::path& path) {
  std::vector<ordered_json> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(ordered_json::parse(line));
  return lines;
}

// Gives the keys in the order they stand in the file, which ordered_json keeps when it parses.
std::vector<std::string> Keys(const ordered_json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

class LocalAnalyticsSdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda reads the member at each call, so a test moves time on just by adding to now.
    sdk.SetClock([this] { return now; });
  }
  std::vector<ordered_json> Lines() const { return ReadLines(dir / "analytics.jsonl"); }

  // Must stay declared before sdk: members are built in this order, and sdk's initializer takes
  // the folder's path. They are destroyed in reverse, so sdk goes while the folder object still
  // exists.
  testsupport::TempDir dir;
  LocalAnalyticsSdk sdk{dir.path()};
  int64_t now = 1700000000000;
};

TEST_F(LocalAnalyticsSdkTest, FlushWritesOneLinePerRecordWithTheStateOfItsMoment) {
  sdk.Identify("uid-1");
  sdk.Track("AppStart", {{"IsFirstStart", true}, {"ArgStr1", "push"}});
  now += 250;
  sdk.Login("app_uid-1");
  sdk.ProfileSet({{"Gold", 150}});
  now += 250;
  sdk.ProfileSetOnce({{"CreateTime", "2024-01-02 03:04:05"}});

  // Three records are pending here, yet the file must not even have been created.
  EXPECT_FALSE(std::filesystem::exists(dir / "analytics.jsonl"));  // nothing before Flush
  EXPECT_EQ(sdk.PendingCount(), 3u);
  sdk.Flush();
  EXPECT_EQ(sdk.PendingCount(), 0u);

  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  // There is no login_id member, because Login was called after this event, although before the
  // flush.
  EXPECT_EQ(lines[0], ordered_json::parse(R"({"time":1700000000000,"distinct_id":"uid-1",
      "type":"track","event":"AppStart","properties":{"IsFirstStart":true,"ArgStr1":"push"}})"));
  // Made 250 later and after Login, so it has the new time and the login id. A profile record has
  // no event member.
  EXPECT_EQ(lines[1], ordered_json::parse(R"({"time":1700000000250,"distinct_id":"uid-1",
      "login_id":"app_uid-1","type":"profile_set","properties":{"Gold":150}})"));
  EXPECT_EQ(lines[2]["time"], 1700000000500);
  EXPECT_EQ(lines[2]["type"], "profile_set_once");
  EXPECT_EQ(lines[2]["properties"]["CreateTime"], "2024-01-02 03:04:05");

  // A later flush appends; an empty one writes nothing.
  sdk.Track("AppEnd", {{"StaySecond", int64_t{12}}, {"EndType", AnalyticsValue()}});
  sdk.Flush();
  // Nothing is pending any more, so the file must stay at 3 + 1 = 4 lines.
  sdk.Flush();
  const auto after = Lines();
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[3]["event"], "AppEnd");
  EXPECT_TRUE(after[3]["properties"].contains("EndType"));  // an absent value keeps its key
  EXPECT_TRUE(after[3]["properties"]["EndType"].is_null());
}

TEST_F(LocalAnalyticsSdkTest, ValuesKeepTheirTypes) {
  // This is 9007199254740993. Passing through a double would turn it into 9007199254740992, and
  // the exact comparison below would fail.
  const int64_t big = (int64_t{1} << 53) + 1;  // not representable as a double
  sdk.Track("Types", {{"int", 7},
                      {"int64", big},
                      {"bool", false},
                      {"text", std::string("seven")},
                      {"decimal", 0.99},
                      {"absent", AnalyticsValue()},
                      {"broken", "caf\xE9"}});  // Latin-1 byte, not UTF-8
  sdk.Flush();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  const ordered_json& p = lines[0]["properties"];
  // The properties stand in the file in the order in which the event listed them.
  EXPECT_EQ(Keys(p), (std::vector<std::string>{"int", "int64", "bool", "text", "decimal", "absent",
                                               "broken"}));
  EXPECT_TRUE(p["int"].is_number_integer());
  EXPECT_EQ(p["int"], 7);
  EXPECT_TRUE(p["int64"].is_number_integer());
  EXPECT_EQ(p["int64"].get<int64_t>(), big);
  EXPECT_TRUE(p["bool"].is_boolean());
  EXPECT_EQ(p["bool"], false);
  EXPECT_EQ(p["text"], "seven");
  EXPECT_TRUE(p["decimal"].is_number_float());
  EXPECT_DOUBLE_EQ(p["decimal"].get<double>(), 0.99);
  EXPECT_TRUE(p["absent"].is_null());
  // The lone byte E9 opens a sequence that never continues, so it becomes one U+FFFD, which is the
  // three bytes EF BF BD.
  EXPECT_EQ(p["broken"], "caf\xEF\xBF\xBD");  // replaced, not thrown on
}

TEST_F(LocalAnalyticsSdkTest, SuperPropertiesJoinEventsAtTrackTime) {
  // Before the first registration the result is no value at all, rather than an empty map.
  EXPECT_FALSE(sdk.GetSuperProperties().has_value());
  sdk.RegisterSuperProperties({{"AppId", "3305plimoQuinx"}, {"BossId", "84933"}});
  sdk.RegisterSuperProperties({{"UserGold", 5}});
  sdk.RegisterSuperProperties({{"BossId", "90000"}});
  const auto supers = sdk.GetSuperProperties();
  ASSERT_TRUE(supers.has_value());
  // Registrations merge: UserGold joins the earlier two, and the second BossId replaces the value
  // of the first without losing its place.
  EXPECT_EQ(*supers, (AnalyticsProperties{
                         {"AppId", "3305plimoQuinx"}, {"BossId", "90000"}, {"UserGold", 5}}));

  sdk.Track("PageVisit", {{"PageId", "UIMain"}, {"UserGold", 7}});
  sdk.RegisterSuperProperties({{"UserGold", 9}});  // too late for the event above
  sdk.ProfileSet({{"VipType", 1}});                // profiles carry no super properties
  sdk.Track("SimpleEvent", {{"EventName", "UnlockPos"}});
  sdk.Flush();

  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  // The event's own UserGold of 7 wins over the registered 5. The super properties it lacks, AppId
  // and BossId, follow its own.
  EXPECT_EQ(lines[0]["properties"], ordered_json::parse(R"({"PageId":"UIMain","UserGold":7,
      "AppId":"3305plimoQuinx","BossId":"90000"})"));
  EXPECT_EQ(Keys(lines[1]["properties"]), std::vector<std::string>{"VipType"});
  // This event was tracked after the change to 9 and sets no UserGold itself, so it takes the new
  // value.
  EXPECT_EQ(lines[2]["properties"]["UserGold"], 9);
}

// The file's bytes as the lines were made with the library: every record, its super
// properties after its own, in order. Once the pending text has its room, a round of events
// and its flush allocate nothing.
TEST_F(LocalAnalyticsSdkTest, LinesAreTheLibrarysBytesAndARoundAllocatesNothing) {
  sdk.Identify("uid-1");
  sdk.Login("app_uid-1");
  sdk.RegisterSuperProperties({{"AppId", "3305plimoQuinx"}, {"BossId", "84933"}, {"UserGold", 5}});
  // The quotes and the newline in FailedDesc have to be escaped, and the empty AdId still has to
  // be written.
  const AnalyticsProperties adClick{{"AdId", ""},
                                    {"AdType", 3},
                                    {"AdBoss", "IS"},
                                    {"IsLoadFailed", true},
                                    {"FailedDesc", "Simulated show failure \"quoted\"\n"}};
  // UserGold is also a super property, so this event tests that its own value is kept and the key
  // isn't written twice.
  const AnalyticsProperties pageVisit{{"PageId", "ask_buy_noads"}, {"UserGold", 7}};
  const AnalyticsProperties profile{{"AdInterShowCount", 2}, {"Price", 0.99}};
  // Builds one round's text with the library alone. It reads now and the super properties when
  // called, so it has to run after the clock has moved and before the next change.
  auto expectedRound = [&] {
    auto line = [&](const char* type, const char* event, const AnalyticsProperties& own,
                    bool withSupers) {
      ordered_json json;
      json["time"] = now;
      json["distinct_id"] = "uid-1";
      json["login_id"] = "app_uid-1";
      json["type"] = type;
      if (event != nullptr) json["event"] = event;
      ordered_json props = ordered_json::object();
      AnalyticsProperties merged = own;
      const AnalyticsProperties supers = sdk.GetSuperProperties().value_or(AnalyticsProperties{});
      // Own properties come first, and a super property is added at the end only if its key isn't
      // there yet. Profile records pass false and get none.
      if (withSupers)
        for (const auto& [key, value] : supers)
          if (!merged.Contains(key)) merged.Set(key, value);
      for (const auto& [key, value] : merged) {
        // The key is captured as a copy named k because C++17 doesn't let a lambda capture a
        // structured binding directly.
        std::visit(
            [&, k = key](const auto& v) {
              using V = std::decay_t<decltype(v)>;
              // An absent value is written as null. The choice is made at compile time, so the
              // plain assignment below isn't compiled for monostate.
              if constexpr (std::is_same_v<V, std::monostate>)
                props[k] = nullptr;
              else
                props[k] = v;
            },
            value.value());
      }
      json["properties"] = props;
      return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    };
    return line("track", "AdClick", adClick, true) + line("track", "PageVisit", pageVisit, true) +
           line("profile_set", nullptr, profile, false);
  };
  std::string expected;
  long allocations = -1;
  // The first rounds may still allocate while the pending text finds its room. The count is
  // overwritten each time, so the check after the loop sees the third round only.
  for (int round = 0; round < 3; ++round) {
    now += 1000;
    // Built before counting starts, because the library and the string joins allocate.
    expected += expectedRound();
    AllocationCounter::Start();
    sdk.Track("AdClick", adClick);
    sdk.Track("PageVisit", pageVisit);
    sdk.ProfileSet(profile);
    sdk.Flush();
    allocations = AllocationCounter::Stop();
  }
  EXPECT_EQ(allocations, 0) << "the last round";
  // Binary mode keeps line ends as they are on disk. The file now holds the nine lines of all
  // three rounds, since each flush appends.
  std::ifstream in(dir / "analytics.jsonl", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file, expected);
}

TEST_F(LocalAnalyticsSdkTest, FailedWriteKeepsTheLinesForTheNextFlush) {
  std::filesystem::create_directory(dir / "analytics.jsonl");  // a directory in the file's place
  sdk.Track("AppStart", {{"IsFirstStart", true}});
  // The counter is shared by the whole process, so the test compares against its value just before
  // the flush.
  const int errors = Log::ErrorCount();
  sdk.Flush();
  EXPECT_EQ(Log::ErrorCount(), errors + 1);
  // The record is still pending after the failed write, so nothing was lost.
  EXPECT_EQ(sdk.PendingCount(), 1u);

  sdk.Track("PageVisit", {{"PageId", "UIMain"}});
  // remove deletes an empty directory as well as a file, which frees the path for the next flush
  // to create the real file.
  std::filesystem::remove(dir / "analytics.jsonl");
  sdk.Flush();
  EXPECT_EQ(sdk.PendingCount(), 0u);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  // The kept record is written first, ahead of the one tracked after the failure, so the file
  // keeps the order of the calls.
  EXPECT_EQ(lines[0]["event"], "AppStart");
  EXPECT_EQ(lines[1]["event"], "PageVisit");
}

TEST_F(LocalAnalyticsSdkTest, BadArgumentsAreLoggedAndIgnored) {
  // Errors and warnings are added together, so the test asks for one message per bad call without
  // fixing its level.
  const int before = Log::ErrorCount() + Log::WarningCount();
  sdk.Track("", {{"k", 1}});
  sdk.Identify("");
  sdk.Login("");
  EXPECT_EQ(Log::ErrorCount() + Log::WarningCount(), before + 3);
  EXPECT_EQ(sdk.PendingCount(), 0u);
  // The refused ids must leave the state as it was: an empty distinct id and no login id.
  EXPECT_EQ(sdk.DistinctId(), "");
  EXPECT_FALSE(sdk.LoginId().has_value());
}

TEST(AnalyticsProperties, KeysKeepTheirFirstPositionAndTakeTheLastValue) {
  // The second "a" changes the value to 2 but leaves the key first in order.
  AnalyticsProperties p{{"a", 1}, {"b", "x"}, {"a", 2}};
  p.Set("c", true);
  // Setting an existing key may change its type: "b" goes from text to decimal and stays second.
  p.Set("b", 0.5);
  std::vector<std::string> keys;
  for (const auto& [key, value] : p) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_NE(p.Find("a"), nullptr);
  EXPECT_EQ(*p.Find("a"), AnalyticsValue(2));
  EXPECT_EQ(p.Find("b")->type(), AnalyticsValue::Type::Decimal);
  EXPECT_TRUE(p.Remove("a"));
  // Remove tells whether it found the key, so a second removal returns false.
  EXPECT_FALSE(p.Remove("a"));
  EXPECT_EQ(p.Find("a"), nullptr);
  // A null C string becomes an absent value; building a std::string from it would be undefined.
  EXPECT_EQ(AnalyticsValue(static_cast<const char*>(nullptr)).type(), AnalyticsValue::Type::Absent);
}

// A map cleared and refilled for event after event: what it holds is only what was set since
// the clear (a removed or cleared entry's old key and value never show again, in order,
// equality or lookups), and once it has room a refill allocates nothing, whatever the types.
TEST(AnalyticsProperties, ARefilledMapHoldsOnlyItsNewEntriesAndAllocatesNothing) {
  using Entries = std::vector<std::pair<std::string, AnalyticsValue>>;
  const std::string longText = "a text well beyond the short-string room of the library";
  // The rounds hold 4, 3, 2 and 5 entries, and the same position takes other types from round to
  // round. A leftover from a longer or differently typed round would therefore show up in the
  // comparison.
  const std::vector<Entries> rounds = {
      {{"AdId", "first"}, {"AdType", 3}, {"AdInterstitialShowNum", 7}, {"FailedDesc", longText}},
      {{"PageId", 1.5}, {"AdInterstitialShowNum", longText}, {"IsFromBackground", true}},
      {{"AdType", AnalyticsValue()}, {"Gold", int64_t{1} << 40}},
      {{"AdId", longText},
       {"AdType", "3"},
       {"AdBoss", "IS"},
       {"IsLoadFailed", false},
       {"FailedDesc", "short"}},
  };
  AnalyticsProperties p;
  // Room is made once, before any counting, so even the first pass must not allocate. The rounds
  // need at most 5 entries, a key of 21 characters and a text of 55.
  p.Reserve(8, 32, 64);
  // The second pass starts from the five entries left by the last round, so its first round has to
  // shrink the map.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t r = 0; r < rounds.size(); ++r) {
      AllocationCounter::Start();
      // Counted together with the refill: Clear must drop the entries but keep their room, or the
      // calls after it would have to allocate.
      p.Clear();
      for (const auto& [key, value] : rounds[r]) {
        // Text has a call of its own. The other types hold no heap memory, so handing them over as
        // values costs no allocation.
        if (value.type() == AnalyticsValue::Type::Text)
          p.SetText(key, value.text());
        else
          p.Set(key, value);
      }
      const long allocations = AllocationCounter::Stop();
      EXPECT_EQ(allocations, 0) << "pass " << pass << ", round " << r;
      // Copied out only after counting has stopped, since the vector and its strings allocate.
      const Entries held(p.begin(), p.end());
      EXPECT_EQ(held, rounds[r]) << "pass " << pass << ", round " << r;
      EXPECT_EQ(p, AnalyticsProperties(p)) << "a copy holds the same";
      EXPECT_EQ(p.Find("Unset"), nullptr);
    }
  }
  // A removed entry is gone and the rest keep their order; setting it again puts it last.
  EXPECT_TRUE(p.Remove("AdType"));
  EXPECT_EQ(p.Find("AdType"), nullptr);
  // The last round left AdId, AdType, AdBoss, IsLoadFailed and FailedDesc. With AdType removed and
  // set again, it has to come after FailedDesc.
  p.Set("AdType", 2);
  std::vector<std::string> keys;
  for (const auto& [key, value] : p) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"AdId", "AdBoss", "IsLoadFailed", "FailedDesc", "AdType"}));
  EXPECT_EQ(*p.Find("AdType"), AnalyticsValue(2));
  // The first entry is the same in both maps, so the entries that follow must count in the
  // comparison.
  EXPECT_NE(p, (AnalyticsProperties{{"AdId", longText}}));

  // Moved, it goes whole; the map moved from is empty and takes entries again.
  AnalyticsProperties moved = std::move(p);
  EXPECT_EQ(moved.size(), 5u);
  EXPECT_TRUE(p.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
  // Iterating over the moved-from map must visit nothing, even though it held five entries a
  // moment before.
  EXPECT_EQ(p.begin(), p.end());
  p.Set("Gold", 3);
  EXPECT_EQ(p, (AnalyticsProperties{{"Gold", 3}}));
}

}  // namespace
