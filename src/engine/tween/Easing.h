#pragma once

#include <optional>
#include <string_view>

namespace engine {

// The named easing curves. A tween that names none uses OutQuad (kDefaultEase): it starts fast
// and settles, which suits most interface and object motion.
enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Easing curves as functions of progress: 0 maps to 0 and 1 to 1 for every curve; Back and
// Elastic overshoot in between.
class Easing {
 public:
  // `progress` is clamped to [0, 1].
  static float Evaluate(Ease ease, float progress);
  static std::string_view Name(Ease ease);
  // Case-insensitive; no value for an unknown name.
  static std::optional<Ease> Parse(std::string_view name);
};

}  // namespace engine
