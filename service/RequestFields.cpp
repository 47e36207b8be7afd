/*
 * Typed lookups over a map of text fields. Each throwing reader first fetches the text by key, and
 * those that need a format hand it to a static parser, which reports failure as an empty optional
 * or false. The reader turns that failure into a RequestFieldError naming the key, so the parsers
 * also work without any field map. The object only refers to the caller's map, so it and the
 * references returned by Text, NonEmpty and Decimal must not outlive that map.
 */
#include "service/RequestFields.h"

#include <charconv>

namespace service {
namespace {

std::string Quoted(std::string_view key) {
  return "field " + std::string(key);
}

// Folds A to Z by hand, so the result does not depend on the C locale, and bytes above 127 must
// match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> RequestFields::ParseInt(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be consumed: "12x" leaves ptr at the x and yields nothing. So do "+5" and
  // " 5", since from_chars takes neither a plus sign nor leading blanks, and a value beyond 64
  // bits, which sets ec.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<bool> RequestFields::ParseBool(std::string_view text) {
  if (EqualsIgnoreCase(text, "true") || text == "1") return true;
  if (EqualsIgnoreCase(text, "false") || text == "0") return false;
  return std::nullopt;
}

bool RequestFields::IsDecimal(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      ++digits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // Requires a digit somewhere, so "5." and ".5" pass while "-" and "." do not.
  return digits > 0;
}

bool RequestFields::Has(std::string_view key) const {
  return m_fields.find(std::string(key)) != m_fields.end();
}

const std::string& RequestFields::Text(std::string_view key) const {
  auto it = m_fields.find(std::string(key));
  if (it == m_fields.end()) throw RequestFieldError("missing " + Quoted(key));
  return it->second;
}

const std::string& RequestFields::NonEmpty(std::string_view key) const {
  const std::string& value = Text(key);
  if (value.empty()) throw RequestFieldError(Quoted(key) + " is empty");
  return value;
}

std::optional<std::string> RequestFields::Optional(std::string_view key) const {
  auto it = m_fields.find(std::string(key));
  if (it == m_fields.end()) return std::nullopt;
  return it->second;
}

std::string RequestFields::TextOr(std::string_view key, std::string fallback) const {
  auto value = Optional(key);
  return value ? *value : std::move(fallback);
}

std::int64_t RequestFields::Int(std::string_view key) const {
  const std::string& text = Text(key);
  auto value = ParseInt(text);
  if (!value) throw RequestFieldError(Quoted(key) + " is not an integer: \"" + text + "\"");
  return *value;
}

std::int64_t RequestFields::IntIn(std::string_view key, std::int64_t low, std::int64_t high) const {
  const std::int64_t value = Int(key);
  if (value < low || value > high)
    throw RequestFieldError(Quoted(key) + " must lie in " + std::to_string(low) + ".." +
                            std::to_string(high) + ", got " + std::to_string(value));
  return value;
}

// The fallback stands in for an absent key only; a present but malformed or empty value still
// throws from Int.
std::int64_t RequestFields::IntOr(std::string_view key, std::int64_t fallback) const {
  return Has(key) ? Int(key) : fallback;
}

bool RequestFields::Bool(std::string_view key) const {
  const std::string& text = Text(key);
  auto value = ParseBool(text);
  if (!value) throw RequestFieldError(Quoted(key) + " is not True or False: \"" + text + "\"");
  return *value;
}

bool RequestFields::BoolOr(std::string_view key, bool fallback) const {
  return Has(key) ? Bool(key) : fallback;
}

const std::string& RequestFields::Decimal(std::string_view key) const {
  const std::string& text = Text(key);
  if (!IsDecimal(text)) throw RequestFieldError(Quoted(key) + " is not a decimal number");
  return text;
}

}  // namespace service
