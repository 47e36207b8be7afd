#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/ui/RectTransform.h"

namespace engine {

// The way a slider or scrollbar grows from its minimum to its maximum.
enum class FillDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

inline int AxisOf(FillDirection d) {
  return d == FillDirection::LeftToRight || d == FillDirection::RightToLeft ? 0 : 1;
}
inline bool IsReversed(FillDirection d) {
  return d == FillDirection::RightToLeft || d == FillDirection::TopToBottom;
}

// Where `canvasPoint` lies along `rect` in direction `d`: 0 at the start, 1 at the end, clamped.
// `travel` is the part of the length the value moves over (a scrollbar's handle takes the rest);
// `offset` is how far into the rectangle that travel starts.
inline float FractionAlong(const Rect& rect, const Vector2& canvasPoint, FillDirection d,
                           float travel, float offset) {
  const int axis = AxisOf(d);
  const float length = rect.size[axis] * travel;
  if (!(length > 0.0f)) return 0.0f;
  float t = (canvasPoint[axis] - rect.min[axis] - offset) / length;
  t = std::clamp(t, 0.0f, 1.0f);
  return IsReversed(d) ? 1.0f - t : t;
}

// Sets the anchors of `rt` along the direction's axis to span [from, to] of its parent.
inline void SetAnchorSpan(RectTransform& rt, FillDirection d, float from, float to) {
  const int axis = AxisOf(d);
  if (IsReversed(d)) {
    const float f = 1.0f - to;
    to = 1.0f - from;
    from = f;
  }
  rt.anchorMin[axis] = from;
  rt.anchorMax[axis] = to;
}

}  // namespace engine
