/*
 * Decodes URL-encoded form text in two stages: Decode yields pairs in their order, repeats
 * included, and ToFields builds keyed fields and refuses a repeated key. Escapes are decoded after
 * the split, so an escaped '&' or '=' stays part of its key or value. On failure, the output keeps
 * what was added before the error.
 */
#include "service/FormDecoder.h"

namespace service {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> FormDecoder::PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must exist: "%4" is refused since 0 + 2 reaches its size of 2, while "%41"
      // yields 'A'.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = HexValue(text[i + 1]);
      const int lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool FormDecoder::Decode(std::string_view text, Pairs& out, std::string& error) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    if (!part.empty()) {
      // Only the first '=' splits, so "a=b=c" gives the value "b=c"; a part without one becomes a
      // key with an empty value.
      const size_t eq = part.find('=');
      const std::string_view rawKey = part.substr(0, eq);
      const std::string_view rawValue =
          eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1);
      auto key = PercentDecode(rawKey);
      auto value = PercentDecode(rawValue);
      if (!key || !value) {
        error = "malformed percent escape in field \"" + std::string(rawKey) + "\"";
        return false;
      }
      out.emplace_back(std::move(*key), std::move(*value));
    }
    start = end + 1;
  }
  return true;
}

bool FormDecoder::ToFields(const Pairs& pairs, FormFields& out, std::string& error) {
  for (const auto& [key, value] : pairs) {
    if (!out.emplace(key, value).second) {
      error = "duplicate field " + key;
      return false;
    }
  }
  return true;
}

}  // namespace service
