/*
 * Accepts only plain decimal text and keeps it beside its double value. Parse checks the form
 * before it converts, and the constructor turns a refusal by Parse into an exception.
 */
#include "game/backend/Decimal.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace game {
namespace {

constexpr size_t kMaxLength = 40;

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool IsDecimalText(std::string_view text) {
  if (text.size() > kMaxLength) return false;
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) return AllDigits(text);
  // Both sides need a digit, so "5." and ".5" are refused; the second dot of "1.2.3" falls into
  // the right part and fails there.
  return AllDigits(text.substr(0, dot)) && AllDigits(text.substr(dot + 1));
}

}  // namespace

Decimal::Decimal(std::string_view text) {
  std::optional<Decimal> parsed = Parse(text);
  if (!parsed) throw std::invalid_argument("not a decimal number: '" + std::string(text) + "'");
  *this = std::move(*parsed);
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
  if (!IsDecimalText(text)) return std::nullopt;
  Decimal d;
  d.m_text.assign(text);
  std::from_chars(text.data(), text.data() + text.size(), d.m_value);
  return d;
}

}  // namespace game
