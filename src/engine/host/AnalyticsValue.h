#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// One analytics property value, keeping its type: int, 64-bit int, bool, text or decimal. A
// default-constructed value is "absent" (a key sent without a value, written as null).
//
// The text has storage of its own that keeps its room whatever the value turns into, so a
// reused property map (the analytics manager's, one per event) refills without allocating.
class AnalyticsValue {
 public:
  enum class Type { Absent, Int, Int64, Bool, Text, Decimal };
  using Variant = std::variant<std::monostate, int32_t, int64_t, bool, std::string, double>;

  AnalyticsValue() = default;
  AnalyticsValue(int32_t value) : m_type(Type::Int), m_integer(value) {}
  AnalyticsValue(int64_t value) : m_type(Type::Int64), m_integer(value) {}
  AnalyticsValue(bool value) : m_type(Type::Bool), m_integer(value ? 1 : 0) {}
  AnalyticsValue(double value) : m_type(Type::Decimal), m_decimal(value) {}
  AnalyticsValue(std::string value) : m_type(Type::Text), m_text(std::move(value)) {}
  // A null pointer gives an absent value.
  AnalyticsValue(const char* value);

  // Copies keep the room of the text they are copied into.
  AnalyticsValue(const AnalyticsValue& other) = default;
  AnalyticsValue(AnalyticsValue&& other) noexcept = default;
  AnalyticsValue& operator=(const AnalyticsValue& other);
  AnalyticsValue& operator=(AnalyticsValue&& other) noexcept;

  Type type() const { return m_type; }
  bool IsAbsent() const { return m_type == Type::Absent; }
  // The value as a variant (a copy).
  Variant value() const;

  // The stored value of each type; meaningful only for the value's type.
  int64_t integer() const { return m_integer; }
  bool boolean() const { return m_integer != 0; }
  double decimal() const { return m_decimal; }
  const std::string& text() const { return m_text; }

  // Turns the value into `text`, within the room the text has.
  void AssignText(std::string_view text);
  // Makes room for a text of `length` bytes.
  void ReserveText(size_t length) { m_text.reserve(length); }

  // Readable form for logs: 5, 5, true, "text", 1.5, absent.
  std::string ToString() const;

  bool operator==(const AnalyticsValue& other) const;

 private:
  Type m_type = Type::Absent;
  int64_t m_integer = 0;  // Int, Int64 and Bool
  double m_decimal = 0.0;
  std::string m_text;  // Text; kept with its room under the other types
};

}  // namespace engine
