#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/host/AnalyticsProperties.h"

namespace engine {

// Writes one JSON text into a caller's string, byte for byte as nlohmann::json's compact dump
// with broken UTF-8 replaced (dump(-1, ' ', false, error_handler_t::replace)) writes it, keys in
// the order written. The string keeps its room from one line to the next, so a line of the
// JSON-lines files is made without a heap allocation; only a text with broken UTF-8 goes
// through the library's own dump (its replacement rules are the library's).
class JsonLineWriter {
 public:
  // Appends to `out`, which it does not clear.
  explicit JsonLineWriter(std::string& out) : m_out(out) {}

  void BeginObject();
  void EndObject();
  // The key of the next value within the object.
  void Key(std::string_view key);

  void Null();
  void Bool(bool value);
  void Int(int64_t value);
  // NaN and infinities are written as null, as the library does.
  void Double(double value);
  void String(std::string_view text);
  void Value(const AnalyticsValue& value);
  // Every entry as a key and its value, in order.
  void Properties(const AnalyticsProperties& properties);

  // Appends `text` as a JSON string.
  static void AppendString(std::string& out, std::string_view text);

 private:
  void BeforeValue();

  static constexpr int kMaxDepth = 16;
  std::string& m_out;
  int m_depth = 0;
  bool m_hasEntry[kMaxDepth] = {};
  bool m_afterKey = false;
};

}  // namespace engine
