#pragma once

#include "engine/core/Math.h"

namespace engine {

class Canvas;
class RectTransform;
struct Rect;

// Computes the rectangles of UI trees (RectTransform::worldRect and rect) in canvas units.
//
// A screen-space root canvas spans the screen: its size is the screen size divided by the scale
// factor of its CanvasScaler (1 without one). Each element's rectangle follows from its parent's
// by anchors, pivot, anchoredPosition and sizeDelta; a parent's enabled LayoutGroup first
// arranges its active children; the local scale of each object's Transform (x, y) scales it and
// its subtree around its pivot. A world-space root canvas is laid out at its own sizeDelta,
// centred on its pivot.
//
// Layout is not cached between calls: the pointer routing lays out before every event, and the
// window does so before drawing, so changes made by scripts show at once.
class UILayout {
 public:
  // Every active root canvas, for the current Screen size.
  static void RebuildAll();
  static void Rebuild(Canvas& rootCanvas);
  static void Rebuild(Canvas& rootCanvas, const Vector2& screenSize);

 private:
  class TreeLayout;
  static void Store(RectTransform& rt, const Rect& local, const Rect& world,
                    const Vector2& lossyScale, Canvas* canvas);
  static void Store(Canvas& canvas, float scaleFactor, const Vector2& size);
};

}  // namespace engine
