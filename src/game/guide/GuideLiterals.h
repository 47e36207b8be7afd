#pragma once

#include <string>
#include <string_view>

#include "PlayerData.pb.h"
#include "engine/tween/Easing.h"
#include "game/camera/InfoType.h"

// How the guide graphs write easings, camera views and guide types: by name ("InOutQuad",
// "Nor", "NewBie") or by value. The tree loader finds these by argument-dependent lookup, so
// each sits in the namespace of its type.

namespace engine {
std::string Parse(std::string_view text, Ease& out);
}  // namespace engine

namespace game {
std::string Parse(std::string_view text, InfoType& out);
}  // namespace game

namespace Msg {
std::string Parse(std::string_view text, GuideType& out);
}  // namespace Msg
