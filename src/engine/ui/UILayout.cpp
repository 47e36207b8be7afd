/*
 * Walks each root canvas's object tree from the top down and writes every RectTransform's
 * rectangle, canvas rectangle, accumulated scale and nearest enabled canvas. Rebuild picks the
 * root's rectangle and starting frame, then Node and Child call each other down the tree.
 * Placement is worked out in unscaled space, while scale travels beside it in a Frame and is
 * applied only when the canvas rectangle is stored. A parent has to be finished before its
 * children, because their rectangles depend on its size and on its layout group's arrangement.
 */
#include "engine/ui/UILayout.h"

#include <cmath>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Maps an element's unscaled space onto the canvas: canvas = offset + scale * local.
struct Frame {
  Vector2 offset{0.0f, 0.0f};
  Vector2 scale{1.0f, 1.0f};

  Vector2 Apply(const Vector2& p) const { return offset + scale * p; }
  // This frame followed by a scale of `s` around the local point `pivot`.
  Frame ScaledAround(const Vector2& pivot, const Vector2& s) const {
    // The offset makes up for the scaling so that `pivot` lands where it did before. From the
    // identity frame with pivot 100 and s 0.5, the offset is 50 and the scale 0.5: 100 still maps
    // to 100, and 200 maps to 150.
    return {offset + scale * pivot * (Vector2(1.0f) - s), scale * s};
  }
};

Vector2 PlanarScale(const GameObject& object) {
  const Vector3& s = object.transform()->localScale();
  return {s.x, s.y};
}

Rect ToCanvas(const Frame& frame, const Rect& local) {
  const Vector2 a = frame.Apply(local.min);
  const Vector2 b = frame.Apply(local.max());
  // A negative scale swaps the two corners, so they are sorted again to keep the size from going
  // negative.
  const Vector2 lo = glm::min(a, b);
  return {lo, glm::max(a, b) - lo};
}

Canvas* OwnCanvas(const GameObject& object) {
  // Goes through the components one by one so that a disabled canvas ahead of an enabled one does
  // not hide it.
  for (int i = 0; i < object.componentCount(); ++i) {
    auto* c = ComponentCast<Canvas>(object.GetComponentAt(i));
    if (c && c->enabled()) return c;
  }
  return nullptr;
}

LayoutGroup* OwnLayoutGroup(const GameObject& object) {
  for (int i = 0; i < object.componentCount(); ++i) {
    auto* g = ComponentCast<LayoutGroup>(object.GetComponentAt(i));
    if (g && g->enabled()) return g;
  }
  return nullptr;
}

}  // namespace

class UILayout::TreeLayout {
 public:
  TreeLayout(float scaleFactor, std::vector<RectTransform*>& scratch)
      : m_scaleFactor(scaleFactor), m_children(scratch) {}

  // `local` is the object's rectangle in its own unscaled space, `frame` maps that space onto
  // the canvas.
  void Node(GameObject& object, const Rect& local, const Frame& frame, Canvas* canvas) {
    // A nested canvas takes over for its own object and everything below it, but keeps the root's
    // scale factor.
    if (Canvas* own = OwnCanvas(object)) {
      canvas = own;
      Store(*own, m_scaleFactor, local.size);
    }
    if (auto* rt = object.GetComponent<RectTransform>())
      Store(*rt, local, ToCanvas(frame, local), frame.scale, canvas);
    // Arranging comes before the child loop, which reads the children's RectTransforms. In an
    // inactive object the arranging is skipped, yet its children still get rectangles.
    if (LayoutGroup* group = OwnLayoutGroup(object); group && object.activeInHierarchy())
      ArrangeChildren(object, *group, local.size);
    for (int i = 0; i < object.childCount(); ++i) Child(*object.GetChild(i), local, frame, canvas);
  }

 private:
  void Child(GameObject& child, const Rect& parent, const Frame& parentFrame, Canvas* canvas) {
    auto* rt = child.GetComponent<RectTransform>();
    if (!rt) {  // a plain object passes its parent's rectangle through, scaled by its transform
      const Vector2 pivot = parent.center();
      Node(child, parent, parentFrame.ScaledAround(pivot, PlanarScale(child)), canvas);
      return;
    }
    // MinIn counts from the parent's lower left corner, so parent.min is added: with a parent
    // starting at -50 and a MinIn of 10, the child starts at -40.
    const Rect local{parent.min + rt->MinIn(parent.size), rt->SizeIn(parent.size)};
    const Vector2 pivot = local.min + local.size * rt->pivot;
    Node(child, local, parentFrame.ScaledAround(pivot, PlanarScale(child)), canvas);
  }

  void ArrangeChildren(GameObject& object, LayoutGroup& group, const Vector2& size) {
    m_children.clear();
    for (int i = 0; i < object.childCount(); ++i) {
      GameObject* child = object.GetChild(i);
      // Inactive children and those without a RectTransform take no place in the arrangement.
      if (!child->activeSelf()) continue;
      if (auto* rt = child->GetComponent<RectTransform>()) m_children.push_back(rt);
    }
    group.Arrange(size, m_children);
  }

  float m_scaleFactor;
  std::vector<RectTransform*>& m_children;
};

void UILayout::Store(RectTransform& rt, const Rect& local, const Rect& world,
                     const Vector2& lossyScale, Canvas* canvas) {
  rt.m_rect = local;
  rt.m_worldRect = world;
  rt.m_lossyScale = lossyScale;
  rt.m_canvas = canvas;
}

void UILayout::Store(Canvas& canvas, float scaleFactor, const Vector2& size) {
  canvas.m_scaleFactor = scaleFactor;
  canvas.m_size = size;
}

void UILayout::RebuildAll() {
  const Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  // Laying out never enables or disables a canvas, so the registry stays put meanwhile.
  for (Canvas* c : Canvas::ActiveCanvases())
    if (c->isRootCanvas()) Rebuild(*c, screen);
}

void UILayout::Rebuild(Canvas& rootCanvas) {
  Rebuild(rootCanvas, {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
}

void UILayout::Rebuild(Canvas& rootCanvas, const Vector2& screenSize) {
  GameObject& object = *rootCanvas.gameObject();
  auto* rt = object.GetComponent<RectTransform>();
  const Vector2 pivot = rt ? rt->pivot : Vector2(0.5f);
  float scale = 1.0f;
  Rect local;
  if (rootCanvas.isScreenSpace()) {
    if (auto* scaler = object.GetComponent<CanvasScaler>())
      scale = scaler->ScaleFactorFor(screenSize);
    // Dividing by the factor gives canvas units: a 1920x1080 screen at factor 1.5 becomes a
    // 1280x720 canvas.
    local = {{0.0f, 0.0f}, screenSize / scale};
  } else {
    const Vector2 size = rt ? rt->sizeDelta : Vector2(0.0f);
    // Puts the pivot on the origin: size 200x100 with pivot 0.5 starts at (-100, -50). Without a
    // RectTransform the size is zero.
    local = {-size * pivot, size};
  }
  const Vector2 pivotPoint = local.min + local.size * pivot;
  // The root enters through Node and not Child, so its own scale has to be put into the frame
  // here.
  const Frame frame = Frame{}.ScaledAround(pivotPoint, PlanarScale(object));
  // Arrange runs before a node's children are laid out, so one list serves every node.
  static std::vector<RectTransform*> scratch;
  TreeLayout(scale, scratch).Node(object, local, frame, &rootCanvas);
}

}  // namespace engine
