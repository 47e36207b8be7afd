#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/bt/TypeLabel.h"
#include "engine/core/Math.h"

namespace engine::bt {

// Port values written in a tree file, parsed to the port's type. Each returns an empty string
// on success, otherwise the reason ("expected a number, got 'fast'").
//   bool: true / false          integers and enums: decimal integers
//   float, double: numbers      string: the text as it stands
//   Vector2/3/4: "x;y;z" (commas work too)
//   lists: items separated by ';'
// Objects cannot be written in a file: they come from blackboard entries ({key}). A type of the
// game reads from text through a `std::string Parse(std::string_view, T&)` in its own namespace
// (found by argument-dependent lookup), for example an enum by its value names.
namespace literal {
std::string Parse(std::string_view text, bool& out);
std::string Parse(std::string_view text, int& out);
std::string Parse(std::string_view text, long long& out);
std::string Parse(std::string_view text, unsigned& out);
std::string Parse(std::string_view text, float& out);
std::string Parse(std::string_view text, double& out);
std::string Parse(std::string_view text, std::string& out);
std::string Parse(std::string_view text, Vector2& out);
std::string Parse(std::string_view text, Vector3& out);
std::string Parse(std::string_view text, Vector4& out);

template <typename T>
requires std::is_enum_v<T> std::string Parse(std::string_view text, T& out) {
  int raw = 0;
  std::string why = Parse(text, raw);
  if (why.empty()) out = static_cast<T>(raw);
  return why;
}

template <typename T>
std::string Parse(std::string_view text, std::vector<T>& out);

// Splits on ';' (empty text: no items).
std::vector<std::string_view> SplitList(std::string_view text);

template <typename T>
std::string Parse(std::string_view text, std::vector<T>& out) {
  if constexpr (IsObjectRef<T>::value) {
    (void)text;
    (void)out;
    return "a list of objects cannot be written in the file; name a blackboard entry as {key}";
  } else {
    std::vector<T> values;
    for (std::string_view item : SplitList(text)) {
      T value{};
      std::string why = Parse(item, value);
      if (!why.empty()) return "item " + std::to_string(values.size()) + ": " + why;
      values.push_back(value);
    }
    out = std::move(values);
    return {};
  }
}

template <typename U>
std::string Parse(std::string_view /*text*/, ObjectRef<U>& /*out*/) {
  return "an object cannot be written in the file; name a blackboard entry as {key}";
}
}  // namespace literal

}  // namespace engine::bt
