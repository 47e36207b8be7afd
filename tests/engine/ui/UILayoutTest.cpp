/*
 * Checks the rectangles and scale factors that a layout rebuild computes from anchors, pivots,
 * scalers, transform scales and layout groups. The fixtures make a bare canvas in a scene, the
 * tests add rectangles and set their public fields, and a rebuild then fills in the results that
 * are compared. Fields must be set before the rebuild and results read after it. Coordinates start
 * at the lower-left corner with y growing upward, so rows that run downward have falling y values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {
// It has to be in namespace engine, where argument-dependent lookup finds it when GoogleTest
// prints a failed comparison.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "[" << r.min.x << ", " << r.min.y << " size " << r.size.x << " x " << r.size.y
            << "]";
}
}  // namespace engine

namespace {

using engine::Canvas;
using engine::CanvasScaler;
using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::UILayout;
using engine::Vector2;

// Compares the four numbers with an absolute tolerance of 0.001, because scaling and division
// leave small float errors.
bool Near(const Rect& a, const Rect& b) {
  auto close = [](float x, float y) { return std::fabs(x - y) < 1e-3f; };
  return close(a.min.x, b.min.x) && close(a.min.y, b.min.y) && close(a.size.x, b.size.x) &&
         close(a.size.y, b.size.y);
}

// A screen-space canvas on a screen of the given size (scale 1 unless a scaler is added).
class LayoutTest : public ::testing::Test {
 protected:
  LayoutTest() {
    canvasObject = scene.CreateGameObject("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvas = canvasObject->AddComponent<Canvas>();
  }
  // Anchors and pivot keep their defaults unless the test sets them. Children are added in call
  // order, which is the order the layout groups place them in. The scene owns the object.
  RectTransform* AddRect(GameObject* parent, Vector2 size, const char* name = "Rect") {
    GameObject* o = scene.CreateGameObject(name, parent->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    return rt;
  }
  // Passes the screen size in directly, so these tests do not depend on the global Screen.
  void Layout(Vector2 screen = {1000, 2000}) { UILayout::Rebuild(*canvas, screen); }

  engine::Scene scene{"layout"};
  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

TEST_F(LayoutTest, AnchorsPivotAndPositionPlaceTheRectangle) {
  // The size is the anchor span plus sizeDelta, and the pivot sits at the anchor point plus the
  // position. In the second case the width is 1000 - 20 = 980, centred, so it starts at x = 10. In
  // the third the pivot is the upper-right corner at 1000 - 10 = 990, so the left edge is at 890.
  const struct {
    Vector2 anchorMin, anchorMax, pivot, position, size;
    Rect expected;
  } cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {{450, 975}, {100, 50}}},
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {{10, 20}, {980, 1960}}},
      {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}, {{890, 1890}, {100, 100}}},
      {{0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 200}, {{0, 30}, {1000, 200}}},
      {{0, 0}, {0, 0}, {0, 0}, {5, 6}, {10, 20}, {{5, 6}, {10, 20}}},
  };
  for (const auto& c : cases) {
    RectTransform* rt = AddRect(canvasObject, c.size);
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.position;
    Layout();
    EXPECT_TRUE(Near(rt->worldRect(), c.expected)) << rt->worldRect() << " vs " << c.expected;
    EXPECT_EQ(rt->canvas(), canvas);
    // Removes the rectangle before the next case, so the canvas holds one at a time.
    engine::Scene::Destroy(rt->gameObject());
    scene.ProcessDestroyed();
  }
}

TEST_F(LayoutTest, ScaleModesSizeTheCanvasInCanvasUnits) {
  using Mode = CanvasScaler::ScaleMode;
  // A match of 0 takes the width ratio and 1 the height ratio, 2400 / 1920 = 1.25. Between them
  // the blend is geometric: 2160 x 1920 has the ratios 2 and 1, and a match of 0.5 gives the
  // square root of 2, where a linear blend would give 1.5. When both ratios are equal, as in the
  // last case, the match makes no difference.
  const struct {
    Vector2 screen;
    Mode mode;
    float constant;
    Vector2 reference;
    float match;
    float scale;
  } cases[] = {
      {{1080, 2400}, Mode::ConstantPixelSize, 1, {1, 1}, 0, 1},
      {{1080, 2400}, Mode::ConstantPixelSize, 2, {1, 1}, 0, 2},
      {{1080, 2400}, Mode::ScaleWithScreenSize, 1, {1080, 1920}, 0, 1},
      {{1080, 2400}, Mode::ScaleWithScreenSize, 1, {1080, 1920}, 1, 1.25f},
      {{2160, 3840}, Mode::ScaleWithScreenSize, 1, {1080, 1920}, 0.5f, 2},
      {{2160, 1920}, Mode::ScaleWithScreenSize, 1, {1080, 1920}, 0.5f, std::sqrt(2.0f)},
      {{540, 960}, Mode::ScaleWithScreenSize, 1, {1080, 1920}, 0.3f, 0.5f},
  };
  // One scaler serves all the cases, so each pass sets the four fields again and nothing carries
  // over.
  auto* scaler = canvasObject->AddComponent<CanvasScaler>();
  RectTransform* corner = AddRect(canvasObject, {100, 100});
  corner->anchorMin = corner->anchorMax = corner->pivot = {1, 1};
  for (const auto& c : cases) {
    scaler->uiScaleMode = c.mode;
    scaler->scaleFactor = c.constant;
    scaler->referenceResolution = c.reference;
    scaler->matchWidthOrHeight = c.match;
    Layout(c.screen);
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y;
    const Vector2 size = c.screen / c.scale;
    EXPECT_NEAR(canvas->size().x, size.x, 1e-2f);
    EXPECT_NEAR(canvas->size().y, size.y, 1e-2f);
    // The corner element stays in the corner, at its size in canvas units.
    EXPECT_TRUE(Near(corner->worldRect(), {size - Vector2(100, 100), {100, 100}}));
    EXPECT_TRUE(Near(corner->screenRect(),
                     {c.screen - Vector2(100, 100) * c.scale, Vector2(100, 100) * c.scale}));
    // The element's centre on the screen, in its own units from its (upper-right) pivot.
    Vector2 local;
    ASSERT_TRUE(corner->ScreenPointToLocalPoint((size - Vector2(50, 50)) * c.scale, local));
    EXPECT_NEAR(local.x, -50, 1e-2f);
    EXPECT_NEAR(local.y, -50, 1e-2f);
  }
}

TEST_F(LayoutTest, ScreenSizeFollowsTheScreenByDefault) {
  ASSERT_TRUE(engine::Screen::SetResolution(720, 1280, false));
  // Takes no size, so the canvas gets the resolution set on Screen. Without a scaler one unit is
  // one pixel.
  UILayout::RebuildAll();
  EXPECT_EQ(canvas->size(), Vector2(720, 1280));
  // The EXPECT above does not stop the test, so the global resolution is restored even when the
  // sizes differ.
  engine::Screen::Reset();
}

TEST_F(LayoutTest, TransformScaleShrinksTheSubtreeAroundThePivot) {
  RectTransform* panel = AddRect(canvasObject, {400, 200}, "Panel");
  panel->pivot = {0, 0};
  panel->anchorMin = panel->anchorMax = {0, 0};
  panel->anchoredPosition = {100, 100};
  RectTransform* child = AddRect(panel->gameObject(), {100, 100}, "Child");
  child->anchorMin = child->anchorMax = child->pivot = {1, 1};  // upper right of the panel
  // The panel's pivot, its lower-left corner, stays at (100, 100) while its size halves to 200 x
  // 100. The child ends at the panel's new upper-right corner, (300, 200), and is 50 wide and
  // high, so it starts at (250, 150).
  panel->transform()->SetLocalScale({0.5f, 0.5f, 1});
  Layout();
  EXPECT_TRUE(Near(panel->worldRect(), {{100, 100}, {200, 100}}));
  EXPECT_TRUE(Near(child->worldRect(), {{250, 150}, {50, 50}}));
  EXPECT_TRUE(Near(child->rect(), {{400, 200}, {100, 100}}));  // before the scales
  EXPECT_EQ(child->lossyScale(), Vector2(0.5f, 0.5f));
}

// ---- layout groups -------------------------------------------------------------------------

class LayoutGroupTest : public LayoutTest {
 protected:
  // A 400 x 100 parent at the canvas's lower left and three 50 x 20 children.
  template <typename Group>
  Group* MakeGroup(Vector2 parentSize = {400, 100}, int children = 3) {
    // Anchors and pivot at zero put the group in the canvas's corner, so the children's world
    // positions are also their positions inside the group.
    parent = AddRect(canvasObject, parentSize, "Group");
    parent->anchorMin = parent->anchorMax = parent->pivot = {0, 0};
    items.clear();
    for (int i = 0; i < children; ++i) items.push_back(AddRect(parent->gameObject(), {50, 20}));
    return parent->gameObject()->AddComponent<Group>();
  }
  // Rebuilds first, so field changes made since the last call show up. Inactive children are left
  // out and the others keep their order.
  std::vector<Rect> Rects() {
    Layout();
    std::vector<Rect> out;
    for (RectTransform* rt : items)
      if (rt->gameObject()->activeSelf()) out.push_back(rt->worldRect());
    return out;
  }
  static bool AllNear(const std::vector<Rect>& a, const std::vector<Rect>& b) {
    // Checked first, so a missing child is a failed comparison and not a read past the end.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!Near(a[i], b[i])) return false;
    return true;
  }

  RectTransform* parent = nullptr;
  std::vector<RectTransform*> items;
};

TEST_F(LayoutGroupTest, HorizontalRowWithPaddingSpacingAndAlignment) {
  using A = engine::Text::Alignment;
  auto* row = MakeGroup<engine::HorizontalLayoutGroup>();
  // 10 at the left and right, 5 at the top and bottom. The first child is at x = 10 and y = 100 -
  // 5 - 20 = 75, and the next ones follow at steps of 50 + 10.
  row->padding = {10, 10, 5, 5};
  row->spacing = 10;
  EXPECT_TRUE(
      AllNear(Rects(), {{{10, 75}, {50, 20}}, {{70, 75}, {50, 20}}, {{130, 75}, {50, 20}}}));

  row->childAlignment = A::MiddleCenter;  // 170 of 380 used: 105 free on each side; 40 above
  EXPECT_TRUE(
      AllNear(Rects(), {{{115, 40}, {50, 20}}, {{175, 40}, {50, 20}}, {{235, 40}, {50, 20}}}));

  row->childAlignment = A::UpperLeft;
  // The third child moves up into the second place, at x = 70.
  items[1]->gameObject()->SetActive(false);  // an inactive child takes no place
  EXPECT_TRUE(AllNear(Rects(), {{{10, 75}, {50, 20}}, {{70, 75}, {50, 20}}}));
}

// The padding leaves 380 x 90 and the two gaps take 20, so each child gets 360 / 3 = 120 in width
// and the full 90 in height.
TEST_F(LayoutGroupTest, ControlAndForceExpandShareTheRow) {
  auto* row = MakeGroup<engine::HorizontalLayoutGroup>();
  row->padding = {10, 10, 5, 5};
  row->spacing = 10;
  row->childControlWidth = row->childForceExpandWidth = true;
  row->childControlHeight = row->childForceExpandHeight = true;
  EXPECT_TRUE(
      AllNear(Rects(), {{{10, 5}, {120, 90}}, {{140, 5}, {120, 90}}, {{270, 5}, {120, 90}}}));
  // The sizes were written into the children's own fields.
  EXPECT_EQ(items[0]->sizeDelta, Vector2(120, 90));
}

// The width is not controlled, so the children stay 50 wide and the extra 60 in each slot is left
// empty.
TEST_F(LayoutGroupTest, ForceExpandAloneSpreadsTheSlots) {
  auto* row = MakeGroup<engine::HorizontalLayoutGroup>({330, 20});
  row->childForceExpandWidth = true;  // 180 free: a 110 slot each, children at its left
  EXPECT_TRUE(AllNear(Rects(), {{{0, 0}, {50, 20}}, {{110, 0}, {50, 20}}, {{220, 0}, {50, 20}}}));
}

// The first child's lower edge is at 300 - 20 = 280 and the next ones are 25 lower each. Right
// alignment puts them at x = 100 - 50 = 50.
TEST_F(LayoutGroupTest, VerticalColumnRunsTopDown) {
  auto* column = MakeGroup<engine::VerticalLayoutGroup>({100, 300});
  column->spacing = 5;
  column->childAlignment = engine::Text::Alignment::UpperRight;
  EXPECT_TRUE(
      AllNear(Rects(), {{{50, 280}, {50, 20}}, {{50, 255}, {50, 20}}, {{50, 230}, {50, 20}}}));
}

TEST_F(LayoutGroupTest, GridShapes) {
  using G = engine::GridLayoutGroup;
  // Three 100-unit cells with gaps of 10 fit in either direction. Filling by rows of three puts
  // the fifth child in the second row and second column, at (110, 110). With two columns it opens
  // the third row, at (0, 220).
  const struct {
    G::Constraint constraint;
    G::Axis axis;
    int count;
    int columns, rows;
    Vector2 fifthCellFromTopLeft;  // where the fifth child goes
  } cases[] = {
      {G::Constraint::Flexible, G::Axis::Horizontal, 3, 3, 2, {110, 110}},
      {G::Constraint::FixedColumnCount, G::Axis::Horizontal, 2, 2, 3, {0, 220}},
      {G::Constraint::FixedRowCount, G::Axis::Horizontal, 2, 3, 2, {110, 110}},
      {G::Constraint::Flexible, G::Axis::Vertical, 3, 2, 3, {110, 110}},
  };
  auto* grid = MakeGroup<G>({330, 340}, 5);
  grid->cellSize = {100, 100};
  grid->spacing = {10, 10};
  for (const auto& c : cases) {
    grid->constraint = c.constraint;
    grid->constraintCount = c.count;
    grid->startAxis = c.axis;
    int columns = 0, rows = 0;
    // Asks for the shape from a given size and child count, apart from the rebuild that places the
    // children below.
    grid->GridShape({330, 340}, 5, columns, rows);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, c.rows);
    const std::vector<Rect> rects = Rects();
    // Turns the offset from the top into a lower edge: an offset of 220 gives 340 - 220 - 100 =
    // 20.
    const Rect expected{{c.fifthCellFromTopLeft.x, 340 - c.fifthCellFromTopLeft.y - 100},
                        {100, 100}};
    EXPECT_TRUE(Near(rects[4], expected)) << rects[4] << " vs " << expected;
    // The first child stays in the upper-left cell whichever axis is filled first.
    EXPECT_TRUE(Near(rects[0], {{0, 240}, {100, 100}}));
  }
}

}  // namespace
