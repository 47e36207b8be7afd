/*
 * Builds JSON text by appending to the caller's string, with commas placed by state rather than by
 * the caller. Each key and value passes through BeforeValue(), which either uses up the mark left
 * by Key() or writes a comma when the current object already has an entry. Strings are first
 * checked as UTF-8: sound text is escaped here in runs, anything else goes to the library. The
 * caller must pair BeginObject with EndObject and follow each Key with one value, as nothing here
 * checks it.
 */
#include "engine/host/JsonLineWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF): the texts the library writes through unchanged.
bool IsWellFormedUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int length = 0;
    // The allowed range of the second byte. Some lead bytes narrow it below; later bytes need only
    // be continuation bytes.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      // E0 80 80 would be an overlong form, so E0 needs a second byte from A0; ED A0 80 would be
      // the surrogate U+D800, so ED stops at 9F.
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      // The same for four bytes: F0 below 90 would be overlong, and F4 above 8F would pass
      // U+10FFFF.
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before its later bytes are read.
    if (end - p < length) return false;
    if (p[1] < low || p[1] > high) return false;
    for (int i = 2; i < length; ++i)
      if (!continuation(p[i])) return false;
    p += length;
  }
  return true;
}

void AppendControl(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\u00";
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

}  // namespace

void JsonLineWriter::AppendString(std::string& out, std::string_view text) {
  if (!IsWellFormedUtf8(text)) {
    out += nlohmann::json(std::string(text))
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  out += '"';
  size_t plain = 0;  // start of the run of bytes copied as they are
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Bytes from 0x80 up also pass unescaped, as they belong to sequences already checked. For a"b
    // the run "a" is copied at the quote, the escape follows, and the next run starts at b.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(plain, i - plain));
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        AppendControl(out, c);
        break;
    }
  }
  out.append(text.substr(plain));
  out += '"';
}

// Writes the comma due before a key or value. In {"a":1,"b":2} the key a finds the flag clear and
// sets it, the 1 only clears m_afterKey, and the key b finds the flag set and writes the comma.
void JsonLineWriter::BeforeValue() {
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  // Levels past kMaxDepth (no line nests that deep) share the deepest level's flag.
  if (m_depth > 0) {
    bool& hasEntry = m_hasEntry[std::min(m_depth, kMaxDepth) - 1];
    if (hasEntry) m_out += ',';
    hasEntry = true;
  }
}

void JsonLineWriter::BeginObject() {
  BeforeValue();
  m_out += '{';
  // Clears the flag of the level being opened, which may be left set by an earlier object at that
  // depth. The outer level keeps its own, so a key after the nested object still gets its comma.
  m_hasEntry[std::min(m_depth, kMaxDepth - 1)] = false;
  ++m_depth;
}

void JsonLineWriter::EndObject() {
  if (m_depth > 0) --m_depth;
  m_out += '}';
}

void JsonLineWriter::Key(std::string_view key) {
  BeforeValue();
  AppendString(m_out, key);
  m_out += ':';
  m_afterKey = true;
}

void JsonLineWriter::Null() {
  BeforeValue();
  m_out += "null";
}

void JsonLineWriter::Bool(bool value) {
  BeforeValue();
  m_out += value ? "true" : "false";
}

void JsonLineWriter::Int(int64_t value) {
  BeforeValue();
  // The longest int64_t, its minimum, takes 20 characters with the sign, so to_chars cannot run
  // out of room.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  m_out.append(digits, result.ptr);
}

void JsonLineWriter::Double(double value) {
  BeforeValue();
  if (!std::isfinite(value)) {
    m_out += "null";
    return;
  }
  // The library's own shortest round-trip form, which its dump writes ("1.0", "0.1", "1e+20").
  char digits[64];
  char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
  m_out.append(digits, end);
}

void JsonLineWriter::String(std::string_view text) {
  BeforeValue();
  AppendString(m_out, text);
}

void JsonLineWriter::Value(const AnalyticsValue& value) {
  switch (value.type()) {
    case AnalyticsValue::Type::Absent:
      Null();
      return;
    case AnalyticsValue::Type::Int:
    case AnalyticsValue::Type::Int64:
      Int(value.integer());
      return;
    case AnalyticsValue::Type::Bool:
      Bool(value.boolean());
      return;
    case AnalyticsValue::Type::Decimal:
      Double(value.decimal());
      return;
    case AnalyticsValue::Type::Text:
      String(value.text());
      return;
  }
}

// Writes no braces, so the caller can add more keys to the same object, as
// LocalAnalyticsSdk::Enqueue does with the super properties.
void JsonLineWriter::Properties(const AnalyticsProperties& properties) {
  for (const auto& [key, value] : properties) {
    Key(key);
    Value(value);
  }
}

}  // namespace engine
