#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

// A decimal amount (an order's price) as it was given: its text, scale included ("4.90",
// "1.00"), and its value. Requests send the text as it stands, so the service sees the price
// the store listed, not a shortest form of a binary double ("4.9", "1").
class Decimal {
 public:
  // Throws std::invalid_argument for a text that Parse refuses.
  explicit Decimal(std::string_view text);

  // An optional '-', one or more digits, then optionally '.' and one or more digits; at most
  // 40 characters. None for anything else (exponents, spaces, "nan", an empty text).
  static std::optional<Decimal> Parse(std::string_view text);

  const std::string& Text() const { return m_text; }
  double Value() const { return m_value; }

 private:
  Decimal() = default;
  std::string m_text;
  double m_value = 0.0;
};

}  // namespace game
