#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "service/FormFields.h"

namespace service {

// A request's field that is missing or malformed; answered with its message.
class RequestFieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Typed reads of a request's text fields, as the client formats them: integers in decimal,
// booleans as "True" / "False". Each failing read throws RequestFieldError naming the field.
class RequestFields {
 public:
  explicit RequestFields(const FormFields& fields) : m_fields(fields) {}

  const FormFields& All() const { return m_fields; }
  bool Has(std::string_view key) const;
  // Present, possibly empty.
  const std::string& Text(std::string_view key) const;
  // Present and not empty.
  const std::string& NonEmpty(std::string_view key) const;
  std::optional<std::string> Optional(std::string_view key) const;
  std::string TextOr(std::string_view key, std::string fallback) const;
  std::int64_t Int(std::string_view key) const;
  std::int64_t IntIn(std::string_view key, std::int64_t low, std::int64_t high) const;
  std::int64_t IntOr(std::string_view key, std::int64_t fallback) const;
  bool Bool(std::string_view key) const;
  bool BoolOr(std::string_view key, bool fallback) const;
  // A decimal number's text ("4.99", "-1", "10"), returned as sent.
  const std::string& Decimal(std::string_view key) const;

  static std::optional<std::int64_t> ParseInt(std::string_view text);
  static std::optional<bool> ParseBool(std::string_view text);
  static bool IsDecimal(std::string_view text);

 private:
  const FormFields& m_fields;
};

}  // namespace service
