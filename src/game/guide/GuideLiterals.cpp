/*
 * Turns text from the guide graphs into enum values. Each Parse tries the name first, then a whole
 * decimal number checked against the enum; it returns an empty string on success, otherwise an
 * error message with out left untouched.
 */
#include "game/guide/GuideLiterals.h"

#include <array>
#include <charconv>

namespace {

// The number must fill the whole text: "3" gives 3, while "3x", " 3" and "" fail. from_chars has
// already written out when "3x" fails, so callers pass a local.
bool ParseInt(std::string_view text, int& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

namespace engine {

std::string Parse(std::string_view text, Ease& out) {
  if (const std::optional<Ease> named = Easing::Parse(text)) {
    out = *named;
    return {};
  }
  int value = 0;
  if (ParseInt(text, value) && value >= 0 && value < kEaseCount) {
    out = static_cast<Ease>(value);
    return {};
  }
  return "'" + std::string(text) + "' is not an easing";
}

}  // namespace engine

namespace game {

std::string Parse(std::string_view text, InfoType& out) {
  // The index is cast to InfoType, so the order here must match the enum: "Area1Hr" at index 3
  // becomes value 3.
  static constexpr std::array<std::string_view, kInfoTypeCount> kNames = {
      "Nor",         "Area0Hr", "Area0Manger", "Area1Hr",
      "Area1Manger", "Area2Hr", "Area2Manger", "CeoDialog"};
  for (int i = 0; i < kInfoTypeCount; ++i)
    if (kNames[i] == text) {
      out = static_cast<InfoType>(i);
      return {};
    }
  int value = 0;
  if (ParseInt(text, value) && value >= 0 && value < kInfoTypeCount) {
    out = static_cast<InfoType>(value);
    return {};
  }
  return "'" + std::string(text) + "' is not a camera view";
}

}  // namespace game

namespace Msg {

std::string Parse(std::string_view text, GuideType& out) {
  GuideType named = None;
  if (GuideType_Parse(std::string(text), &named) && named != Max) {
    out = named;
    return {};
  }
  int value = 0;
  // Protobuf enums may have gaps, hence IsValid instead of a range check. Max is refused by number
  // as it is by name.
  if (ParseInt(text, value) && GuideType_IsValid(value) && value != Max) {
    out = static_cast<GuideType>(value);
    return {};
  }
  return "'" + std::string(text) + "' is not a guide type";
}

}  // namespace Msg
