/*
 * Holds a typed value in separate fields, with m_type telling which one counts. Int, Int64 and
 * Bool share m_integer, while text has its own string, so changing type need not give up the
 * string's storage. The assignments are written by hand to keep that storage, and the conversions
 * and the comparison switch on the type.
 */
#include "engine/host/AnalyticsValue.h"

#include <fmt/format.h>

namespace engine {

AnalyticsValue::AnalyticsValue(const char* value) {
  // For null the member defaults stand, which make the value absent.
  if (value != nullptr) {
    m_type = Type::Text;
    m_text = value;
  }
}

AnalyticsValue& AnalyticsValue::operator=(const AnalyticsValue& other) {
  if (this == &other) return *this;
  m_type = other.m_type;
  m_integer = other.m_integer;
  m_decimal = other.m_decimal;
  if (m_type == Type::Text) {
    m_text.assign(other.m_text);
  } else {
    m_text.clear();
  }
  return *this;
}

AnalyticsValue& AnalyticsValue::operator=(AnalyticsValue&& other) noexcept {
  if (this == &other) return *this;
  m_type = other.m_type;
  m_integer = other.m_integer;
  m_decimal = other.m_decimal;
  if (m_type == Type::Text) {
    // The longer room of the two stays here.
    if (m_text.capacity() >= other.m_text.size()) {
      m_text.assign(other.m_text);
    } else {
      m_text.swap(other.m_text);
    }
  } else {
    m_text.clear();
  }
  return *this;
}

AnalyticsValue::Variant AnalyticsValue::value() const {
  switch (m_type) {
    case Type::Absent:
      return std::monostate{};
    case Type::Int:
      // Nothing is lost in the cast, as the Int type is set from an int32_t.
      return static_cast<int32_t>(m_integer);
    case Type::Int64:
      return m_integer;
    case Type::Bool:
      return m_integer != 0;
    case Type::Text:
      return m_text;
    case Type::Decimal:
      return m_decimal;
  }
  return std::monostate{};
}

void AnalyticsValue::AssignText(std::string_view text) {
  m_type = Type::Text;
  m_integer = 0;
  m_decimal = 0.0;
  m_text.assign(text);
}

std::string AnalyticsValue::ToString() const {
  switch (m_type) {
    case Type::Absent:
      return "absent";
    case Type::Int:
    case Type::Int64:
      return std::to_string(m_integer);
    case Type::Bool:
      return m_integer != 0 ? "true" : "false";
    case Type::Decimal:
      return fmt::format("{}", m_decimal);
    case Type::Text:
      // Quotes inside the text are not escaped, so this form is for reading, not for parsing.
      return "\"" + m_text + "\"";
  }
  return "absent";
}

bool AnalyticsValue::operator==(const AnalyticsValue& other) const {
  // The type is part of the value: an Int 5 and an Int64 5 are unequal.
  if (m_type != other.m_type) return false;
  switch (m_type) {
    case Type::Absent:
      return true;
    case Type::Int:
    case Type::Int64:
    case Type::Bool:
      return m_integer == other.m_integer;
    case Type::Decimal:
      return m_decimal == other.m_decimal;
    case Type::Text:
      return m_text == other.m_text;
  }
  return false;
}

}  // namespace engine
