/*
 * Evaluates named easing curves through tweeny and converts between curve values and their names.
 * Evaluate settles the two ends itself and hands what lies strictly between them to the matching
 * tweeny curve. Name and Parse share one table indexed by the enum's numeric value, so the order
 * of that table ties the two directions together. No state is kept between calls.
 */
#include "engine/tween/Easing.h"

#include <array>
#include <cctype>

#include <tweeny/tweeny.h>

namespace engine {
namespace {

// Entry i must be the name of the enumerator with value i, because Name indexes with the enum and
// Parse casts the index back. A list that is too short still compiles and leaves empty names at
// its end.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",       "InSine",  "OutSine",  "InOutSine",  "InQuad",    "OutQuad",
    "InOutQuad",    "InCubic", "OutCubic", "InOutCubic", "InQuart",   "OutQuart",
    "InOutQuart",   "InQuint", "OutQuint", "InOutQuint", "InExpo",    "OutExpo",
    "InOutExpo",    "InCirc",  "OutCirc",  "InOutCirc",  "InElastic", "OutElastic",
    "InOutElastic", "InBack",  "OutBack",  "InOutBack",  "InBounce",  "OutBounce",
    "InOutBounce",
};

// tweeny's curves run on the unit range: the tween blends its own values with the result, so
// one curve serves floats and vectors alike. (The timeline is the manager's own, in seconds:
// tweeny's tween object counts whole milliseconds in 16 bits.)
template <typename Curve>
float Unit(const Curve& curve, float p) {
  // Going from 0 to 1 makes the result the blend fraction itself: InQuad at 0.5 gives 0.25,
  // OutQuad gives 0.75.
  return curve.run(p, 0.0f, 1.0f);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Equal sizes are also what keeps b[i] in range in the loop below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: tolower is undefined for a negative value, which a plain char above 127
    // can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

float Easing::Evaluate(Ease ease, float p) {
  // Exact ends (tweeny's exponential curves stop a thousandth short of them).
  if (!(p > 0.0f)) return 0.0f;
  // NaN never gets this far: it fails the comparison above and has already returned 0.
  if (p >= 1.0f) return 1.0f;
  using E = tweeny::easing;
  switch (ease) {
    case Ease::Linear:
      return Unit(E::linear, p);
    case Ease::InSine:
      return Unit(E::sinusoidalIn, p);
    case Ease::OutSine:
      return Unit(E::sinusoidalOut, p);
    case Ease::InOutSine:
      return Unit(E::sinusoidalInOut, p);
    case Ease::InQuad:
      return Unit(E::quadraticIn, p);
    case Ease::OutQuad:
      return Unit(E::quadraticOut, p);
    case Ease::InOutQuad:
      return Unit(E::quadraticInOut, p);
    case Ease::InCubic:
      return Unit(E::cubicIn, p);
    case Ease::OutCubic:
      return Unit(E::cubicOut, p);
    case Ease::InOutCubic:
      return Unit(E::cubicInOut, p);
    case Ease::InQuart:
      return Unit(E::quarticIn, p);
    case Ease::OutQuart:
      return Unit(E::quarticOut, p);
    case Ease::InOutQuart:
      return Unit(E::quarticInOut, p);
    case Ease::InQuint:
      return Unit(E::quinticIn, p);
    case Ease::OutQuint:
      return Unit(E::quinticOut, p);
    case Ease::InOutQuint:
      return Unit(E::quinticInOut, p);
    case Ease::InExpo:
      return Unit(E::exponentialIn, p);
    case Ease::OutExpo:
      return Unit(E::exponentialOut, p);
    case Ease::InOutExpo:
      return Unit(E::exponentialInOut, p);
    case Ease::InCirc:
      return Unit(E::circularIn, p);
    case Ease::OutCirc:
      return Unit(E::circularOut, p);
    case Ease::InOutCirc:
      return Unit(E::circularInOut, p);
    case Ease::InElastic:
      return Unit(E::elasticIn, p);
    case Ease::OutElastic:
      return Unit(E::elasticOut, p);
    case Ease::InOutElastic:
      return Unit(E::elasticInOut, p);
    case Ease::InBack:
      return Unit(E::backIn, p);
    case Ease::OutBack:
      return Unit(E::backOut, p);
    case Ease::InOutBack:
      return Unit(E::backInOut, p);
    case Ease::InBounce:
      return Unit(E::bounceIn, p);
    case Ease::OutBounce:
      return Unit(E::bounceOut, p);
    case Ease::InOutBounce:
      return Unit(E::bounceInOut, p);
  }
  return p;  // not a named curve (a value cast from bad data): move linearly
}

// The view refers to static text, so it may be kept. A value outside the enum gives "?", which
// Parse does not accept back.
std::string_view Easing::Name(Ease ease) {
  const int i = static_cast<int>(ease);
  return (i >= 0 && i < kEaseCount) ? kNames[static_cast<size_t>(i)] : std::string_view("?");
}

// "outback" matches entry 26 and returns Ease::OutBack. Nothing is trimmed, so a name with a
// leading space differs in length and fails.
std::optional<Ease> Easing::Parse(std::string_view name) {
  for (int i = 0; i < kEaseCount; ++i) {
    if (EqualsIgnoreCase(kNames[static_cast<size_t>(i)], name)) return static_cast<Ease>(i);
  }
  return std::nullopt;
}

}  // namespace engine
