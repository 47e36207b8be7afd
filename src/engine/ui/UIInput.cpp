/*
 * Turns one pointer's presses, moves and releases, and typed text, into calls on UI components. A
 * press raycasts and remembers which components take the press, the click and the drag; later
 * events go to those, though a click also needs its handler under the release point. The raycast
 * walks active screen-space canvases and keeps the hit with the highest sorting key. Press, focus
 * and drag threshold live in one static state, which handlers may re-enter from their callbacks.
 */
#include "engine/ui/UIInput.h"

#include <tuple>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UIGroup.h"
#include "engine/ui/UILayout.h"

namespace engine {
namespace {

// One press from down to up. The targets are references, looked up again at each event, because a
// handler can disable or destroy them in between.
struct PressState {
  bool down = false;
  bool dragging = false;
  ObjectRef<Component> press;
  ObjectRef<Component> click;
  ObjectRef<Component> drag;
  ObjectRef<GameObject> hit;
  Vector2 pressPosition{0.0f, 0.0f};
  Vector2 lastPosition{0.0f, 0.0f};
};

struct InputState {
  PressState press;
  ObjectRef<InputField> focused;
  float dragThreshold = UIInput::kDefaultDragThreshold;
};

InputState& State() {
  static InputState state;
  return state;
}

// Sorting key of a hit, higher wins: sorting order, the form's group depth and depth in its
// group, nesting, canvas enable order, hierarchy order.
using HitKey = std::tuple<int, int, int, int, int, int>;

// Tests one screen point against the canvases in turn. m_canvas, the depths, m_point and m_order
// belong to the canvas being walked, while m_best and m_bestKey carry over from one to the next.
class Raycaster {
 public:
  explicit Raycaster(const Vector2& screen) : m_screen(screen) {}

  GameObject* Run() {
    const auto& canvases = Canvas::ActiveCanvases();
    for (size_t i = 0; i < canvases.size(); ++i) {
      Canvas* c = canvases[i];
      if (!c->rootCanvas()->isScreenSpace() || !c->gameObject()->activeInHierarchy()) continue;
      int nesting = 0;
      for (Canvas* up = c->parentCanvas(); up; up = up->parentCanvas()) ++nesting;
      m_canvas = c;
      // Reset for each canvas: one without a form must not inherit the depths of the one before.
      m_groupDepth = 0;
      m_formDepth = 0;
      if (auto* form = c->GetComponentInParent<UIFormLogic>(true); form && form->GetUIGroup()) {
        m_groupDepth = form->GetUIGroup()->Depth();
        m_formDepth = form->DepthInUIGroup();
      }
      // Layout rectangles are in canvas units: pixel 300 at scale factor 2 is 150.
      m_point = m_screen / c->scaleFactor();
      m_order = 0;
      Visit(*c->gameObject(), static_cast<int>(i), nesting, true);
    }
    return m_best;
  }

 private:
  void Visit(GameObject& object, int canvasIndex, int nesting, bool isCanvasRoot) {
    if (!object.activeInHierarchy()) return;
    if (!isCanvasRoot) {  // a nested canvas is its own entry
      for (int i = 0; i < object.componentCount(); ++i) {
        auto* c = ComponentCast<Canvas>(object.GetComponentAt(i));
        if (c && c->enabled()) return;
      }
    }
    // Numbered parent first, then children in order, so a child beats its parent and a later
    // sibling an earlier one.
    const int order = m_order++;
    if (IsHit(object)) {
      // Compared field by field: sorting order 1 beats 0 whatever the later fields say.
      const HitKey key{
          m_canvas->sortingOrder, m_groupDepth, m_formDepth, nesting, canvasIndex, order};
      if (!m_best || key > m_bestKey) {
        m_best = &object;
        m_bestKey = key;
      }
    }
    // Children are visited even when the parent was missed, since they may reach outside its
    // rectangle.
    for (int i = 0; i < object.childCount(); ++i)
      Visit(*object.GetChild(i), canvasIndex, nesting, false);
  }

  bool IsHit(const GameObject& object) const {
    bool target = false;
    for (int i = 0; i < object.componentCount() && !target; ++i) {
      auto* g = ComponentCast<const Graphic>(object.GetComponentAt(i));
      target = g && g->enabled() && g->raycastTarget;
    }
    if (!target) return false;
    auto* rt = object.GetComponent<RectTransform>();
    if (!rt || !rt->worldRect().Contains(m_point)) return false;
    if (!CanvasGroup::AllowsRaycasts(object)) return false;
    // Objects of a paused form are passed over, so the hit can go to something else at that point.
    auto* form = object.GetComponentInParent<UIFormLogic>(true);
    return !form || !form->IsPaused();
  }

  Vector2 m_screen;
  Vector2 m_point{0.0f, 0.0f};
  Canvas* m_canvas = nullptr;
  int m_groupDepth = 0;
  int m_formDepth = 0;
  int m_order = 0;
  GameObject* m_best = nullptr;
  HitKey m_bestKey{};
};

// The first enabled component from `object` up that takes `event`.
Component* FindHandler(GameObject* object, uint8_t event) {
  // Climbing to the parents lets a press on a label inside a toggle reach the toggle.
  for (GameObject* o = object; o; o = o->parent()) {
    for (int i = 0; i < o->componentCount(); ++i) {
      Component* c = o->GetComponentAt(i);
      auto* h = ComponentCast<PointerHandler>(c);
      if (h && c->enabled() && (h->HandledPointerEvents() & event)) return c;
    }
  }
  return nullptr;
}

PointerEventData MakeEvent(const Component& receiver, const PressState& press,
                           const Vector2& position, const Vector2& delta) {
  PointerEventData e;
  e.position = position;
  e.delta = delta;
  e.pressPosition = press.pressPosition;
  e.dragging = press.dragging;
  e.pointerPressRaycast = press.hit.get();
  auto* rt = receiver.GetComponentInParent<RectTransform>(true);
  if (Canvas* canvas = rt ? rt->canvas() : nullptr) e.scaleFactor = canvas->scaleFactor();
  e.canvasPosition = position / e.scaleFactor;
  return e;
}

// Sends one event to a handler that is still there and live.
template <typename Fn>
void Send(const PressState& press, const ObjectRef<Component>& target, uint8_t event,
          const Vector2& position, const Vector2& delta, Fn&& call) {
  Component* c = target.get();
  if (!c || c->IsDestroyed() || !c->isActiveAndEnabled()) return;
  auto* h = ComponentCast<PointerHandler>(c);
  if (!h || !(h->HandledPointerEvents() & event)) return;
  call(*h, MakeEvent(*c, press, position, delta));
}

}  // namespace

GameObject* UIInput::Raycast(const Vector2& screenPosition) {
  // Rectangles must be current before they are tested.
  UILayout::RebuildAll();
  return Raycaster(screenPosition).Run();
}

void UIInput::PointerDown(const Vector2& screenPosition) {
  PressState& press = State().press;
  if (press.down) PointerUp(press.lastPosition);  // the release was lost
  // Done after that release, whose handlers may have changed what lies here.
  GameObject* hit = Raycast(screenPosition);
  press = PressState{};
  press.down = true;
  press.hit = hit;
  press.pressPosition = screenPosition;
  press.lastPosition = screenPosition;
  press.press = FindHandler(hit, kPointerDown);
  press.click = FindHandler(hit, kPointerClick);
  press.drag = FindHandler(hit, kDrag);
  // With no press handler, the click handler stands in; Send drops events it does not declare, but
  // it can still get the release.
  if (!press.press) press.press = press.click;

  InputField* focused = focusedInputField();
  // Pressing anywhere but the focused field ends its editing, before the new target hears of the
  // press.
  if (focused && press.click.get() != focused) focused->DeactivateInputField();
  Send(press, press.press, kPointerDown, screenPosition, {},
       [](PointerHandler& h, const PointerEventData& e) { h.OnPointerDown(e); });
}

void UIInput::PointerMove(const Vector2& screenPosition) {
  PressState& press = State().press;
  if (!press.down) return;
  const Vector2 delta = screenPosition - press.lastPosition;
  press.lastPosition = screenPosition;
  if (!press.drag) return;
  if (!press.dragging) {
    auto* handler = ComponentCast<PointerHandler>(press.drag.get());
    const float threshold = handler && handler->UsesDragThreshold() ? State().dragThreshold : 0.0f;
    // Distance counts from the press, not the last move: with threshold 10, two moves of 6 in one
    // line start the drag on the second.
    if (glm::length(screenPosition - press.pressPosition) < threshold) return;
    press.dragging = true;
    // A drag taken by another component cancels the click; a component that takes both keeps it.
    if (press.drag.get() != press.click.get()) press.click = nullptr;
    Send(press, press.drag, kBeginDrag, screenPosition, delta,
         [](PointerHandler& h, const PointerEventData& e) { h.OnBeginDrag(e); });
  }
  Send(press, press.drag, kDrag, screenPosition, delta,
       [](PointerHandler& h, const PointerEventData& e) { h.OnDrag(e); });
}

void UIInput::PointerUp(const Vector2& screenPosition) {
  PressState& press = State().press;
  if (!press.down) return;
  if (screenPosition != press.lastPosition) PointerMove(screenPosition);  // the last stretch
  // Copied out: the handlers may start a new press from their callbacks.
  const PressState ended = press;
  // Cleared before the callbacks below, so IsPointerDown is already false in them.
  press = PressState{};
  const Vector2 delta{0.0f, 0.0f};
  Send(ended, ended.press, kPointerUp, screenPosition, delta,
       [](PointerHandler& h, const PointerEventData& e) { h.OnPointerUp(e); });
  // A click needs the same handler under the release point, found by a new raycast because
  // OnPointerUp may have changed the layout; sliding off a button drops it.
  if (ended.click && FindHandler(Raycast(screenPosition), kPointerClick) == ended.click.get())
    Send(ended, ended.click, kPointerClick, screenPosition, delta,
         [](PointerHandler& h, const PointerEventData& e) { h.OnPointerClick(e); });
  if (ended.dragging)
    Send(ended, ended.drag, kEndDrag, screenPosition, delta,
         [](PointerHandler& h, const PointerEventData& e) { h.OnEndDrag(e); });
}

void UIInput::Click(const Vector2& screenPosition) {
  PointerDown(screenPosition);
  PointerUp(screenPosition);
}

bool UIInput::IsPointerDown() {
  return State().press.down;
}

float UIInput::dragThreshold() {
  return State().dragThreshold;
}

void UIInput::SetDragThreshold(float pixels) {
  // NaN fails the comparison too and becomes 0.
  State().dragThreshold = pixels >= 0.0f ? pixels : 0.0f;
}

InputField* UIInput::focusedInputField() {
  return State().focused.get();
}

void UIInput::Focus(InputField* field) {
  InputField* old = focusedInputField();
  if (old == field) return;
  // Focus is empty while onEndEdit runs, so a listener sees no focused field; the new field is set
  // after it.
  State().focused = nullptr;
  if (old) old->onEndEdit.Invoke(old->text());
  State().focused = field;
}

void UIInput::TypeText(std::string_view text) {
  if (InputField* f = focusedInputField()) f->Append(text);
}

void UIInput::Backspace() {
  if (InputField* f = focusedInputField()) f->Backspace();
}

void UIInput::Submit() {
  if (InputField* f = focusedInputField()) f->DeactivateInputField();
}

void UIInput::Reset() {
  // Drops the press and the focus silently: no release, drag end or onEndEdit is sent.
  State().press = PressState{};
  State().focused = nullptr;
  State().dragThreshold = kDefaultDragThreshold;
}

}  // namespace engine
