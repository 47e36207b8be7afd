#include "render_gl/UiDrawer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UIGroup.h"
#include "engine/ui/UILayout.h"
#include "render_gl/WorldUiDepth.h"

namespace engine {
namespace {

// How much a button that cannot be pressed darkens its colour.
constexpr float kDisabledShade = 0.6f;

ImU32 ToImColor(const Color& c, float alpha) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha));
}

ImVec2 Im(const Vector2& v) {
  return ImVec2(v.x, v.y);
}

bool NamesRound(std::string_view sprite) {
  for (std::string_view word : {"ring", "circle", "round", "dot", "knob"})
    if (sprite.find(word) != std::string_view::npos) return true;
  return false;
}

// The stacking key of a canvas, as the pointer routing orders hits: sorting order, the form's
// group depth and depth in its group, nesting, enable order.
using StackKey = std::tuple<int, int, int, int, int>;

StackKey KeyOf(Canvas& c, int enableIndex) {
  int nesting = 0;
  for (Canvas* up = c.parentCanvas(); up; up = up->parentCanvas()) ++nesting;
  int groupDepth = 0, formDepth = 0;
  if (auto* form = c.GetComponentInParent<UIFormLogic>(true); form && form->GetUIGroup()) {
    groupDepth = form->GetUIGroup()->Depth();
    formDepth = form->DepthInUIGroup();
  }
  return {c.sortingOrder, groupDepth, formDepth, nesting, enableIndex};
}

}  // namespace

int UiDrawer::Draw(const Target& target) {
  if (!target.list) return 0;
  UILayout::RebuildAll();
  const auto& canvases = Canvas::ActiveCanvases();
  // Reused from frame to frame, so drawing the UI allocates nothing once it has grown.
  static std::vector<std::pair<StackKey, Canvas*>> order;
  order.clear();
  for (size_t i = 0; i < canvases.size(); ++i) {
    Canvas* c = canvases[i];
    if (!c->gameObject()->activeInHierarchy()) continue;
    if (!c->rootCanvas()->isScreenSpace()) {
      if (!target.camera) continue;
      if (c->isRootCanvas())  // world canvases go under every screen canvas
        order.push_back({{-1000000, 0, 0, 0, static_cast<int>(i)}, c});
      continue;
    }
    order.push_back({KeyOf(*c, static_cast<int>(i)), c});
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  UiDrawer drawer(target);
  for (auto& [key, canvas] : order) {
    // World canvases come first; the screen's are drawn on top of everything again.
    if (drawer.m_depthTested && canvas->rootCanvas()->isScreenSpace()) drawer.EndDepthTest();
    drawer.DrawCanvas(*canvas);
  }
  if (drawer.m_depthTested) drawer.EndDepthTest();
  return drawer.m_drawn;
}

void UiDrawer::DrawCanvas(Canvas& canvas) {
  m_canvas = &canvas;
  Visit(*canvas.gameObject(), true);
}

void UiDrawer::Visit(GameObject& object, bool isCanvasRoot) {
  if (!object.activeInHierarchy()) return;
  for (int i = 0; i < object.componentCount(); ++i) {
    Component* c = object.GetComponentAt(i);
    // A nested screen canvas is drawn as its own entry, in its own place of the stack.
    if (auto* nested = dynamic_cast<Canvas*>(c);
        nested && nested->enabled() && !isCanvasRoot && nested->rootCanvas()->isScreenSpace())
      return;
  }
  const float alpha = CanvasGroup::EffectiveAlpha(object);
  if (alpha > 0.0f) {
    for (int i = 0; i < object.componentCount(); ++i) {
      Component* c = object.GetComponentAt(i);
      if (!c->enabled()) continue;
      if (auto* image = dynamic_cast<Image*>(c)) DrawImage(*image, alpha);
      if (auto* text = dynamic_cast<Text*>(c)) DrawText(*text, alpha);
    }
  }
  for (int i = 0; i < object.childCount(); ++i) Visit(*object.GetChild(i), false);
}

Vector2 UiDrawer::ToUi(const Vector2& pixels) const {
  return Vector2(pixels.x, static_cast<float>(m_t.screenHeight) - pixels.y) * m_t.pixelsToUi;
}

bool UiDrawer::Corners(const GameObject& object, Vector2 out[4]) {
  const auto* rt = object.GetComponent<RectTransform>();
  if (!rt) return false;
  const Rect& r = rt->worldRect();
  const Vector2 local[4] = {
      r.min, {r.min.x + r.size.x, r.min.y}, r.min + r.size, {r.min.x, r.min.y + r.size.y}};
  const Canvas* root = m_canvas->rootCanvas();
  if (root->isScreenSpace()) {
    const float scale = m_canvas->scaleFactor();
    for (int i = 0; i < 4; ++i) out[i] = ToUi(local[i] * scale);
    return true;
  }
  // The layout has scaled a world canvas's rectangles by its object's scale already: here
  // they only take the object's place and turn.
  const Transform* t = root->transform();
  if (!t || !m_t.camera) return false;
  const Vector3 origin = t->position();
  const Quaternion turn = t->rotation();
  Vector3 world[4];
  for (int i = 0; i < 4; ++i) {
    world[i] = origin + turn * Vector3(local[i].x, local[i].y, 0.0f);
    const Vector3 screen = m_t.camera->WorldToScreenPoint(world[i]);
    if (screen.z <= 0.0f) return false;
    out[i] = ToUi(Vector2(screen.x, screen.y));
  }
  // Hidden behind what stands nearer in the scene, as the element itself would be.
  const float depth = WorldUiDepth::DepthOf(*m_t.camera, world);
  if (depth < 0.0f) return false;
  // Elements of one canvas mostly share their rectangle: one depth change serves them all.
  if (!m_depthTested || depth != m_depth) WorldUiDepth::Begin(*m_t.list, depth);
  m_depthTested = true;
  m_depth = depth;
  return true;
}

void UiDrawer::EndDepthTest() {
  WorldUiDepth::End(*m_t.list);
  m_depthTested = false;
}

bool UiDrawer::DrawTexture(const Image& image, const ImVec2& min, const ImVec2& max, float alpha) {
  if (!m_t.imageTexture || m_t.pixelsToUi <= 0.0f) return false;
  const int w = static_cast<int>(std::lround((max.x - min.x) / m_t.pixelsToUi));
  const int h = static_cast<int>(std::lround((max.y - min.y) / m_t.pixelsToUi));
  if (w <= 0 || h <= 0) return false;
  const unsigned texture = m_t.imageTexture(image, w, h);
  if (texture == 0) return false;
  // GL textures start at the bottom row; draw lists at the top.
  m_t.list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), min, max,
                     ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f),
                     ToImColor(Color{1.0f, 1.0f, 1.0f, 1.0f}, alpha));
  return true;
}

void UiDrawer::DrawImage(const Image& image, float alpha) {
  Vector2 q[4];
  if (!Corners(*image.gameObject(), q)) return;
  ImDrawList& list = *m_t.list;
  const Button* button = image.gameObject()->GetComponent<Button>();
  const bool isButton = button != nullptr;
  // A button that cannot be pressed (gold short, say) is drawn greyed and half see-through, so
  // the player sees it before trying.
  Color tint = image.color;
  if (isButton && !button->IsInteractable()) {
    tint.r *= kDisabledShade;
    tint.g *= kDisabledShade;
    tint.b *= kDisabledShade;
    tint.a *= 0.5f;
  }
  const ImU32 colour = ToImColor(tint, alpha);
  const float fill = image.type == Image::Type::Filled ? image.fillAmount() : 1.0f;
  ++m_drawn;
  if (fill <= 0.0f) return;
  const Vector2 centre = (q[0] + q[2]) * 0.5f;
  const float radius = 0.5f * std::min(glm::length(q[1] - q[0]), glm::length(q[3] - q[0]));
  const bool radial = image.type == Image::Type::Filled &&
                      image.fillMethod != Image::FillMethod::Horizontal &&
                      image.fillMethod != Image::FillMethod::Vertical;
  if (radial) {
    // A pie from twelve o'clock, clockwise, as progress rings fill.
    const float start = -0.5f * static_cast<float>(M_PI);
    const float end = start + 2.0f * static_cast<float>(M_PI) * fill;
    list.PathLineTo(Im(centre));
    list.PathArcTo(Im(centre), radius, start, end, 48);
    list.PathFillConvex(colour);
    return;
  }
  if (NamesRound(image.activeSprite())) {
    list.AddCircleFilled(Im(centre), radius, colour, 48);
    return;
  }
  if (fill < 1.0f) {
    if (image.fillMethod == Image::FillMethod::Horizontal) {
      q[1] = q[0] + (q[1] - q[0]) * fill;
      q[2] = q[3] + (q[2] - q[3]) * fill;
    } else {
      q[3] = q[0] + (q[3] - q[0]) * fill;
      q[2] = q[1] + (q[2] - q[1]) * fill;
    }
  }
  const bool axisAligned = q[0].y == q[1].y && q[0].x == q[3].x;
  if (axisAligned) {
    const ImVec2 min(std::min(q[0].x, q[2].x), std::min(q[0].y, q[2].y));
    const ImVec2 max(std::max(q[0].x, q[2].x), std::max(q[0].y, q[2].y));
    if (DrawTexture(image, min, max, alpha)) return;
    const float rounding = isButton ? std::min(max.x - min.x, max.y - min.y) * 0.2f : 0.0f;
    list.AddRectFilled(min, max, colour, rounding);
  } else {
    list.AddQuadFilled(Im(q[0]), Im(q[1]), Im(q[2]), Im(q[3]), colour);
  }
}

void UiDrawer::DrawText(const Text& text, float alpha) {
  if (text.text().empty() || !m_t.font) return;
  Vector2 q[4];
  if (!Corners(*text.gameObject(), q)) return;
  ++m_drawn;
  // Canvas units to draw-list units: the screen canvas's scale, or how big a world canvas's
  // unit comes out on screen.
  const auto* rt = text.gameObject()->GetComponent<RectTransform>();
  // A world canvas's unit as it comes out across the screen (its depth is foreshortened);
  // font sizes are in units before the canvas object's scale.
  const float scaleX = rt ? rt->lossyScale().x : 1.0f;
  const float rectWidth = rt && scaleX > 0.0f ? rt->worldRect().size.x / scaleX : 0.0f;
  const float shownWidth = glm::length(q[1] - q[0]);
  const float unit = m_canvas->rootCanvas()->isScreenSpace()
                         ? m_canvas->scaleFactor() * m_t.pixelsToUi
                         : (rectWidth > 0.0f ? shownWidth / rectWidth : 0.0f);
  float size = text.fontSize() * unit;
  if (size < 1.0f) return;
  const ImVec2 min(std::min(q[0].x, q[2].x), std::min(q[0].y, q[2].y));
  const ImVec2 max(std::max(q[0].x, q[2].x), std::max(q[0].y, q[2].y));
  const int align = static_cast<int>(text.alignment);
  const int column = align % 3;  // left, centre, right
  const int row = align / 3;     // upper, middle, lower
  const ImU32 colour = ToImColor(text.color, alpha);
  const std::string& s = text.text();
  // Lines one by one, so that centred and right-aligned blocks align every line.
  static std::vector<std::string_view> lines;
  lines.clear();
  for (size_t start = 0;;) {
    const size_t end = s.find('\n', start);
    lines.push_back(
        std::string_view(s).substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // A line wider than its rectangle (a longer translation) is drawn smaller to fit, never
  // over its neighbours. Widths grow in proportion to the size: measured once.
  static std::vector<float> widths;
  widths.clear();
  float widest = 0.0f;
  for (std::string_view line : lines) {
    widths.push_back(
        m_t.font->CalcTextSizeA(size, FLT_MAX, 0.0f, line.data(), line.data() + line.size()).x);
    widest = std::max(widest, widths.back());
  }
  const float fit = widest > max.x - min.x && max.x > min.x ? (max.x - min.x) / widest : 1.0f;
  size *= fit;
  const float lineHeight = size * 1.1f;
  const float blockHeight = lineHeight * static_cast<float>(lines.size());
  float y = row == 0   ? min.y
            : row == 1 ? 0.5f * (min.y + max.y - blockHeight)
                       : max.y - blockHeight;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const float width = widths[i] * fit;
    const float x = column == 0   ? min.x
                    : column == 1 ? 0.5f * (min.x + max.x - width)
                                  : max.x - width;
    m_t.list->AddText(m_t.font, size, ImVec2(x, y), colour, line.data(), line.data() + line.size());
    y += lineHeight;
  }
}

}  // namespace engine
