#pragma once

#include <optional>
#include <string>

namespace game {

// Arguments that a report may leave out. An absent number or text is not sent at all where a
// report's property is optional; an empty text is present.
using OptInt = std::optional<int>;
using OptText = std::optional<std::string>;

}  // namespace game
