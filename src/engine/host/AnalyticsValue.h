#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace engine {

// One analytics property value, keeping its type: int, 64-bit int, bool, text or decimal. A
// default-constructed value is "absent" (a key sent without a value, written as null).
class AnalyticsValue {
 public:
  enum class Type { Absent, Int, Int64, Bool, Text, Decimal };
  using Variant = std::variant<std::monostate, int32_t, int64_t, bool, std::string, double>;

  AnalyticsValue() = default;
  AnalyticsValue(int32_t value) : m_value(value) {}
  AnalyticsValue(int64_t value) : m_value(value) {}
  AnalyticsValue(bool value) : m_value(value) {}
  AnalyticsValue(double value) : m_value(value) {}
  AnalyticsValue(std::string value) : m_value(std::move(value)) {}
  // A null pointer gives an absent value.
  AnalyticsValue(const char* value);

  Type type() const { return static_cast<Type>(m_value.index()); }
  bool IsAbsent() const { return type() == Type::Absent; }
  const Variant& value() const { return m_value; }

  // Readable form for logs: 5, 5, true, "text", 1.5, absent.
  std::string ToString() const;

  bool operator==(const AnalyticsValue& other) const = default;

 private:
  Variant m_value;
};

}  // namespace engine
