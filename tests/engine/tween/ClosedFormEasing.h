/*
 * Computes reference values for the easing curves in double precision, for tests that compare the
 * engine's float results with them. Evaluate picks a formula by enum value and expects x from 0 to
 * 1; it does not clamp. The three bounce curves all go through OutBounce, mirrored or squeezed in
 * time.
 */
#pragma once

#include <cmath>
#include <numbers>

#include "engine/tween/Easing.h"

// The textbook easing formulas, written out independently of the engine, to check its curves
// against.
namespace closedform {

// Four parabolas joined where they touch 1. Each shift centres x on its arc, and the added
// constant is the arc's lowest value: at x = 2 / 2.75 the third arc gives 7.5625 * (0.25 / 2.75)^2
// + 0.9375 = 0.0625 + 0.9375 = 1.
inline double OutBounce(double x) {
  constexpr double n1 = 7.5625, d1 = 2.75;
  if (x < 1 / d1) return n1 * x * x;
  if (x < 2 / d1) {
    x -= 1.5 / d1;
    return n1 * x * x + 0.75;
  }
  if (x < 2.5 / d1) {
    x -= 2.25 / d1;
    return n1 * x * x + 0.9375;
  }
  x -= 2.625 / d1;
  return n1 * x * x + 0.984375;
}

inline double Evaluate(engine::Ease ease, double x) {
  using engine::Ease;
  constexpr double pi = std::numbers::pi;
  // c3 - c1 = 1 is what makes InBack end at 1. c4 and c5 give the elastic sines periods of 3 and
  // 4.5 in their scaled time.
  constexpr double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1;
  constexpr double c4 = 2 * pi / 3, c5 = 2 * pi / 4.5;
  switch (ease) {
    case Ease::Linear:
      return x;
    case Ease::InSine:
      return 1 - std::cos(x * pi / 2);
    case Ease::OutSine:
      return std::sin(x * pi / 2);
    case Ease::InOutSine:
      return -(std::cos(pi * x) - 1) / 2;
    case Ease::InQuad:
      return x * x;
    case Ease::OutQuad:
      return 1 - (1 - x) * (1 - x);
    case Ease::InOutQuad:
      return x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2;
    case Ease::InCubic:
      return x * x * x;
    case Ease::OutCubic:
      return 1 - std::pow(1 - x, 3);
    case Ease::InOutCubic:
      return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
    case Ease::InQuart:
      return std::pow(x, 4);
    case Ease::OutQuart:
      return 1 - std::pow(1 - x, 4);
    case Ease::InOutQuart:
      return x < 0.5 ? 8 * std::pow(x, 4) : 1 - std::pow(-2 * x + 2, 4) / 2;
    case Ease::InQuint:
      return std::pow(x, 5);
    case Ease::OutQuint:
      return 1 - std::pow(1 - x, 5);
    case Ease::InOutQuint:
      return x < 0.5 ? 16 * std::pow(x, 5) : 1 - std::pow(-2 * x + 2, 5) / 2;
    case Ease::InExpo:
      return x == 0 ? 0 : std::pow(2, 10 * x - 10);
    case Ease::OutExpo:
      return x == 1 ? 1 : 1 - std::pow(2, -10 * x);
    case Ease::InOutExpo:
      // Has no special case for the ends: x = 0 gives 2^-10 / 2, about 0.0005, instead of 0.
      return x < 0.5 ? std::pow(2, 20 * x - 10) / 2 : (2 - std::pow(2, -20 * x + 10)) / 2;
    case Ease::InCirc:
      return 1 - std::sqrt(1 - x * x);
    case Ease::OutCirc:
      return std::sqrt(1 - (x - 1) * (x - 1));
    case Ease::InOutCirc:
      return x < 0.5 ? (1 - std::sqrt(1 - 4 * x * x)) / 2
                     : (std::sqrt(1 - std::pow(-2 * x + 2, 2)) + 1) / 2;
    case Ease::InElastic:
      return -std::pow(2, 10 * x - 10) * std::sin((x * 10 - 10.75) * c4);
    case Ease::OutElastic:
      return std::pow(2, -10 * x) * std::sin((x * 10 - 0.75) * c4) + 1;
    case Ease::InOutElastic:
      return x < 0.5 ? -(std::pow(2, 20 * x - 10) * std::sin((20 * x - 11.125) * c5)) / 2
                     : (std::pow(2, -20 * x + 10) * std::sin((20 * x - 11.125) * c5)) / 2 + 1;
    case Ease::InBack:
      return c3 * x * x * x - c1 * x * x;
    case Ease::OutBack:
      return 1 + c3 * std::pow(x - 1, 3) + c1 * std::pow(x - 1, 2);
    case Ease::InOutBack:
      return x < 0.5 ? (std::pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2)) / 2
                     : (std::pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
    case Ease::InBounce:
      return 1 - OutBounce(1 - x);
    case Ease::OutBounce:
      return OutBounce(x);
    case Ease::InOutBounce:
      // Each half is a whole bounce at double speed and half height: x = 0.75 gives (1 +
      // OutBounce(0.5)) / 2, about 0.883.
      return x < 0.5 ? (1 - OutBounce(1 - 2 * x)) / 2 : (1 + OutBounce(2 * x - 1)) / 2;
  }
  // Reached only by a value without a case above. No curve here comes near -1, so a comparison
  // with it fails clearly.
  return -1;
}

}  // namespace closedform
