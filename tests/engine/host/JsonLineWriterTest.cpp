/*
 * Checks that JsonLineWriter gives, byte for byte, the text that nlohmann's ordered_json dumps for
 * the same data. Each test builds its expected line as a library object, with ToLibrary converting
 * the engine's values and LibraryLine dumping the result, and its actual line through the writer's
 * begin, key, value and end calls. The writer appends to a string owned by the caller, so the last
 * test can reuse one buffer for several lines and count the allocations.
 */
#include "engine/host/JsonLineWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/alloc/AllocationCounter.h"

using engine::AnalyticsProperties;
using engine::AnalyticsValue;
using engine::JsonLineWriter;
using nlohmann::ordered_json;

namespace {

// What the JSON-lines files held when their lines were built with the library.
std::string LibraryLine(const ordered_json& json) {
  // An indent of -1 puts everything on one line without spaces. The replace handler turns invalid
  // UTF-8 into U+FFFD where the default would throw, so the broken strings below have an expected
  // text too.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// std::visit picks the overload by the stored alternative, so a bool stays a boolean, integers
// stay integers and an absent value becomes null.
ordered_json ToLibrary(const AnalyticsValue& value) {
  struct Converter {
    ordered_json operator()(std::monostate) const { return nullptr; }
    ordered_json operator()(int32_t v) const { return v; }
    ordered_json operator()(int64_t v) const { return v; }
    ordered_json operator()(bool v) const { return v; }
    ordered_json operator()(double v) const { return v; }
    ordered_json operator()(const std::string& v) const { return v; }
  };
  return std::visit(Converter{}, value.value());
}

// Wraps the value in an object with one member: key "key" and value 1.5 give {"key":1.5}.
std::string WriterLine(const std::string& key, const AnalyticsValue& value) {
  std::string out;
  JsonLineWriter line(out);
  line.BeginObject();
  line.Key(key);
  line.Value(value);
  line.EndObject();
  return out;
}

TEST(JsonLineWriter, WritesEveryValueAsTheLibrarysDumpDoes) {
  const double inf = std::numeric_limits<double>::infinity();
  double clock = 0.0;
  // A thousand rounded additions end near 16.67 with a long tail of digits, unlike the tidy
  // literals below.
  for (int i = 0; i < 1000; ++i) clock += 1.0 / 60.0;
  // Neighbouring powers of ten probe where the printed number turns to an exponent, and the
  // library dumps NaN and the infinities as null. The string with a nul gives its length, 10,
  // because a plain literal would end at the nul. "ab\xff" is split from "cd" because a hex escape
  // swallows every hex digit that follows it.
  const std::vector<AnalyticsValue> values = {
      AnalyticsValue(),
      true,
      false,
      0,
      -1,
      std::numeric_limits<int32_t>::min(),
      std::numeric_limits<int64_t>::max(),
      std::numeric_limits<int64_t>::min(),
      0.0,
      -0.0,
      1.0,
      0.1,
      1.5,
      -2.25,
      100.0,
      1e15,
      1e16,
      1e20,
      1e21,
      1e-4,
      1e-5,
      1.0 / 3.0,
      5e-324,
      DBL_MAX,
      clock,
      std::nan(""),
      inf,
      -inf,
      "",
      "plain text",
      "a \"quoted\" back\\slash / slash",
      "tab\tnewline\ncr\rform\fback\b",
      std::string("nul\0and\x01\x1f\x7f", 10),
      "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",
      "\xef\xbf\xbd already a replacement",
      "\xff",
      "cut \xc3",
      "cut \xe6\x97",
      "ab\xff"
      "cd\xc3"
      "ef",
      "\xc0\xaf overlong",
      "\xe0\x80\xaf overlong",
      "\xed\xa0\x80 surrogate",
      "\xf4\x90\x80\x80 beyond",
      "\xf5\x80\x80\x80",
      "\x80 lone continuation",
      "\xe6\x97\xa5\xff\xe6\x9c\xac",
  };
  for (size_t i = 0; i < values.size(); ++i) {
    ordered_json expected;
    expected["key"] = ToLibrary(values[i]);
    EXPECT_EQ(WriterLine("key", values[i]), LibraryLine(expected))
        << "value " << i << ": " << values[i].ToString();
  }
}

TEST(JsonLineWriter, WritesKeysNestedObjectsAndOrderAsTheLibraryDoes) {
  // Keys need the same care as values: one holds a tab beside a two-byte character, another a byte
  // that is not UTF-8.
  AnalyticsProperties properties{{"AdId", "Inter\"1\""},
                                 {"AdType", 3},
                                 {"IsLoadFailed", false},
                                 {"caf\xc3\xa9\tkey", 1.5},
                                 {"bad\xffkey", AnalyticsValue()}};
  // ordered_json keeps members in the order they were added; the plain json type would sort them
  // by key.
  ordered_json expected;
  expected["time"] = int64_t{1700000000123};
  expected["type"] = "track";
  ordered_json inner = ordered_json::object();
  for (const auto& [key, value] : properties) inner[key] = ToLibrary(value);
  expected["properties"] = inner;
  expected["empty"] = ordered_json::object();
  expected["last"] = "end";

  std::string out;
  JsonLineWriter line(out);
  line.BeginObject();
  line.Key("time");
  line.Int(1700000000123);
  line.Key("type");
  line.String("track");
  line.Key("properties");
  line.BeginObject();
  // Properties writes only the members, so the caller opens and closes the object around it.
  line.Properties(properties);
  line.EndObject();
  line.Key("empty");
  // An empty object between two members tests the commas: the text has to read
  // "empty":{},"last":"end".
  line.BeginObject();
  line.EndObject();
  line.Key("last");
  line.String("end");
  line.EndObject();
  EXPECT_EQ(out, LibraryLine(expected));
}

// Lines written one after another into one string that keeps its room: equal to the library's
// lines, and once the room is there a line costs no allocation.
TEST(JsonLineWriter, ReusedTextTakesLineAfterLineWithoutAllocating) {
  struct Event {
    std::string name;
    AnalyticsProperties properties;
  };
  const std::vector<Event> events = {
      {"AdClick", {{"AdId", ""}, {"AdType", 3}, {"AdBoss", "IS"}, {"IsLoadFailed", false}}},
      {"PageVisit", {{"PageId", "ask_buy_noads"}}},
      {"AdClick",
       {{"AdId", ""},
        {"AdType", 3},
        {"AdBoss", "IS"},
        {"IsLoadFailed", true},
        {"FailedDesc", "Simulated show failure, a text longer than a short string"}}},
  };
  std::string expected;
  for (const Event& event : events) {
    ordered_json json;
    json["event"] = event.name;
    ordered_json inner = ordered_json::object();
    for (const auto& [key, value] : event.properties) inner[key] = ToLibrary(value);
    json["properties"] = inner;
    expected += LibraryLine(json) + "\n";
  }
  std::string text;
  // Room for far more than the three lines together, so the string never has to grow while
  // allocations are counted.
  text.reserve(4096);
  // Starts at -1 so that the final check can't pass without a measured round.
  long allocations = -1;
  // Each round overwrites the count, so only the second has to be free of allocations.
  for (int round = 0; round < 2; ++round) {
    text.clear();
    AllocationCounter::Start();
    for (const Event& event : events) {
      // A new writer for each line starts at the top level again and appends behind the lines
      // already in the text.
      JsonLineWriter line(text);
      line.BeginObject();
      line.Key("event");
      line.String(event.name);
      line.Key("properties");
      line.BeginObject();
      line.Properties(event.properties);
      line.EndObject();
      line.EndObject();
      text += '\n';
    }
    allocations = AllocationCounter::Stop();
    EXPECT_EQ(text, expected) << "round " << round;
  }
  EXPECT_EQ(allocations, 0);
}

}  // namespace
