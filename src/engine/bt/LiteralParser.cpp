/*
 * Turns attribute text into typed values, returning an empty string or the reason for refusal. The
 * numeric overloads share one template over std::from_chars, and the vector overloads run it once
 * per component. Each parser writes its output only on success, so a caller's default survives bad
 * text.
 */
#include "engine/bt/LiteralParser.h"

#include <charconv>
#include <cmath>

namespace engine::bt::literal {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// The whole trimmed text must be one number: "3.5" read as an int stops at the '.', so end != last
// and it is refused. For unsigned, from_chars takes no minus sign, so "-1" is refused too.
template <typename T>
std::string ParseNumber(std::string_view text, T& out, const char* expected) {
  const std::string_view t = Trim(text);
  T value{};
  const char* first = t.data();
  const char* last = t.data() + t.size();
  // from_chars does not accept a leading '+', so it is skipped here.
  if (!t.empty() && *first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  if (t.empty() || ec == std::errc::invalid_argument || end != last)
    return std::string("expected ") + expected + ", got " + Quoted(text);
  // Tested after the syntax check, since from_chars still moves end past a well-formed number that
  // is too large.
  if (ec == std::errc::result_out_of_range) return "number out of range: " + Quoted(text);
  if constexpr (std::is_floating_point_v<T>) {
    // from_chars reads "inf" and "nan" as valid floating-point numbers; this keeps them out.
    if (!std::isfinite(value)) return "expected a finite number, got " + Quoted(text);
  }
  out = value;
  return {};
}

template <int N, typename V>
std::string ParseVector(std::string_view text, V& out) {
  V value{};
  std::string_view rest = text;
  // One ';' anywhere makes it the separator for the whole text, so "1,2;3" splits into "1,2" and
  // "3", and the first part fails as a number.
  const char sep = text.find(';') != std::string_view::npos ? ';' : ',';
  for (int i = 0; i < N; ++i) {
    const size_t cut = rest.find(sep);
    const std::string_view part = rest.substr(0, cut);
    // The separator must be missing at the last component and nowhere else. For N = 3, "1;2" runs
    // out at i = 1 and "1;2;3;4" still has one at i = 2, so both fail.
    if (ParseNumber(part, value[i], "a number").size() ||
        (cut == std::string_view::npos) != (i == N - 1))
      return "expected " + std::to_string(N) + " numbers separated by ';', got " + Quoted(text);
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
  }
  out = value;
  return {};
}

}  // namespace

std::string Parse(std::string_view text, bool& out) {
  const std::string_view t = Trim(text);
  if (t == "true" || t == "True" || t == "1") {
    out = true;
    return {};
  }
  if (t == "false" || t == "False" || t == "0") {
    out = false;
    return {};
  }
  return "expected true or false, got " + Quoted(text);
}

std::string Parse(std::string_view text, int& out) {
  return ParseNumber(text, out, "an integer");
}
std::string Parse(std::string_view text, long long& out) {
  return ParseNumber(text, out, "an integer");
}
std::string Parse(std::string_view text, unsigned& out) {
  return ParseNumber(text, out, "a non-negative integer");
}
std::string Parse(std::string_view text, float& out) {
  return ParseNumber(text, out, "a number");
}
std::string Parse(std::string_view text, double& out) {
  return ParseNumber(text, out, "a number");
}
// Taken untrimmed, so spaces in the attribute are kept.
std::string Parse(std::string_view text, std::string& out) {
  out = std::string(text);
  return {};
}
std::string Parse(std::string_view text, Vector2& out) {
  return ParseVector<2>(text, out);
}
std::string Parse(std::string_view text, Vector3& out) {
  return ParseVector<3>(text, out);
}
std::string Parse(std::string_view text, Vector4& out) {
  return ParseVector<4>(text, out);
}

// The items are views into `text`, which must outlive them. Empty items are kept: "a;b;" gives
// "a", "b" and "", while blank text gives none.
std::vector<std::string_view> SplitList(std::string_view text) {
  std::vector<std::string_view> items;
  if (Trim(text).empty()) return items;
  size_t start = 0;
  while (true) {
    const size_t cut = text.find(';', start);
    items.push_back(text.substr(start, cut == std::string_view::npos ? cut : cut - start));
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  return items;
}

}  // namespace engine::bt::literal
