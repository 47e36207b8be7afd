/*
 * Helpers through which game code changes scene objects, UI components and tweens without testing
 * for null first: on a null object or component they do nothing or return a neutral value such as
 * null, zero or an empty tween. Component overloads find the owning object with ObjectOf and share
 * the object version. The tween helpers call ObjectTaskGuard::On for the object and make it the
 * tween's target; all but TweenPos do so through TweenFloatOf, which itself needs a non-null
 * object. Nothing is stored between calls, except that a path tween carries its own PathWalk.
 */
#include "game/device/EngineExtend.h"

#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/host/AnalyticsProperties.h"
#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/device/ObjectTaskGuard.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

struct NamedLayer {
  std::string_view name;
  int layer;
};
// The layers that can be set by name. A layer missing here is unknown to NameToLayer, and SetLayer
// by name then refuses it, though its number can still be set directly.
constexpr NamedLayer kLayers[] = {
    {"Default", EngineExtend::kLayerDefault},
    {"UI", EngineExtend::kLayerUI},
    {"UI_Hide", EngineExtend::kLayerUIHide},
};

engine::GameObject* ObjectOf(const engine::Component* component) {
  return component ? component->gameObject() : nullptr;
}

template <typename T>
T* Find(const engine::GameObject* object) {
  return object ? object->GetComponent<T>() : nullptr;
}

// A polyline from the position the tween starts at through the waypoints, walked by the share
// of its length.
class PathWalk {
 public:
  explicit PathWalk(std::vector<engine::Vector3> waypoints) : m_waypoints(std::move(waypoints)) {}

  // Fixes the start point and rebuilds the points and lengths from the untouched waypoints, so it
  // can be called again for a new start. At returns the zero vector until this has run.
  void Begin(const engine::Vector3& start) {
    m_points.clear();
    m_points.push_back(start);
    m_points.insert(m_points.end(), m_waypoints.begin(), m_waypoints.end());
    // Entry i is the length from the start to point i, so both lists have the same size. Start
    // (0,0,0) with waypoints (3,0,0) and (3,4,0) gives 0, 3, 7.
    m_lengths.assign(1, 0.0f);
    for (size_t i = 1; i < m_points.size(); ++i)
      m_lengths.push_back(m_lengths.back() + glm::distance(m_points[i - 1], m_points[i]));
  }

  // With lengths 0, 3, 7 a share of 0.5 is distance 3.5. The loop passes the point at 3 and stops
  // at i = 2, t is 0.5 / 4 = 0.125, and the result is (3, 0.5, 0). Going by length keeps the speed
  // even across long and short segments for a share that grows evenly.
  engine::Vector3 At(float share) const {
    if (m_points.empty()) return engine::Vector3(0.0f);
    const float total = m_lengths.back();
    // Covers a path without waypoints or with all points in one place, where there is no length to
    // divide by. It also makes the end land exactly on the last waypoint. Past this line there are
    // at least two points, so index 1 exists.
    if (total <= 0.0f || share >= 1.0f) return m_points.back();
    const float distance = std::max(share, 0.0f) * total;
    size_t i = 1;
    while (i + 1 < m_points.size() && m_lengths[i] < distance) ++i;
    const float segment = m_lengths[i] - m_lengths[i - 1];
    // A segment has no length when two neighbouring points coincide, for example a first waypoint
    // equal to the start; t = 1 then picks the later point instead of dividing by zero.
    const float t = segment > 0.0f ? (distance - m_lengths[i - 1]) / segment : 1.0f;
    return glm::mix(m_points[i - 1], m_points[i], t);
  }

 private:
  std::vector<engine::Vector3> m_waypoints;
  std::vector<engine::Vector3> m_points;
  std::vector<float> m_lengths;  // path length up to each point
};

}  // namespace

// Exact, case-sensitive match; -1 means the name is not in the table, so callers must test for it
// before using the result as a layer.
int EngineExtend::NameToLayer(std::string_view layerName) {
  for (const NamedLayer& named : kLayers)
    if (named.name == layerName) return named.layer;
  return -1;
}

void EngineExtend::Show(engine::GameObject* object) {
  if (object) object->SetActive(true);
}
void EngineExtend::Show(engine::Component* component) {
  Show(ObjectOf(component));
}
void EngineExtend::Hide(engine::GameObject* object) {
  if (object) object->SetActive(false);
}
void EngineExtend::Hide(engine::Component* component) {
  Hide(ObjectOf(component));
}
// Reads only the object's own active flag. An object scaled to zero by ShowByScale or moved to the
// hidden layer by SetUIVisible still counts as shown here.
bool EngineExtend::IsShow(const engine::GameObject* object) {
  return object && object->activeSelf();
}
bool EngineExtend::IsShow(const engine::Component* component) {
  return IsShow(ObjectOf(component));
}

// Leaves the active flag alone. Showing sets the scale to exactly 1, so a different scale the
// object had before hiding is not restored.
void EngineExtend::ShowByScale(engine::GameObject* object, bool show) {
  if (object) object->transform()->SetLocalScale(engine::Vector3(show ? 1.0f : 0.0f));
}
void EngineExtend::ShowByScale(engine::Component* component, bool show) {
  ShowByScale(ObjectOf(component), show);
}

void EngineExtend::Despawn(engine::GameObject* /*object*/) {}

void EngineExtend::SetLayer(engine::GameObject* object, int layer) {
  if (object) object->SetLayer(layer);
}

// An unknown name is logged and changes nothing, which keeps -1 from reaching the object as a
// layer.
void EngineExtend::SetLayer(engine::GameObject* object, std::string_view layerName) {
  if (object == nullptr) return;
  const int layer = NameToLayer(layerName);
  if (layer < 0) {
    engine::Log::Warning("SetLayer: \"{}\" is not a layer; {} keeps layer {}", layerName,
                         object->name(), object->layer());
    return;
  }
  object->SetLayer(layer);
}

engine::RectTransform* EngineExtend::RT(const engine::GameObject* object) {
  return Find<engine::RectTransform>(object);
}
engine::RectTransform* EngineExtend::RT(const engine::Component* component) {
  return RT(ObjectOf(component));
}
engine::Image* EngineExtend::Image(const engine::GameObject* object) {
  return Find<engine::Image>(object);
}
engine::Image* EngineExtend::Image(const engine::Component* component) {
  return Image(ObjectOf(component));
}
engine::Text* EngineExtend::Text(const engine::GameObject* object) {
  return Find<engine::Text>(object);
}
engine::Text* EngineExtend::Text(const engine::Component* component) {
  return Text(ObjectOf(component));
}
engine::Button* EngineExtend::Button(const engine::GameObject* object) {
  return Find<engine::Button>(object);
}
engine::Button* EngineExtend::Button(const engine::Component* component) {
  return Button(ObjectOf(component));
}
engine::Slider* EngineExtend::Slider(const engine::GameObject* object) {
  return Find<engine::Slider>(object);
}
engine::Slider* EngineExtend::Slider(const engine::Component* component) {
  return Slider(ObjectOf(component));
}
engine::CanvasGroup* EngineExtend::CanvasGroup(const engine::GameObject* object) {
  return Find<engine::CanvasGroup>(object);
}
engine::CanvasGroup* EngineExtend::CanvasGroup(const engine::Component* component) {
  return CanvasGroup(ObjectOf(component));
}

// Writes alpha along with the colour, so a call during a TweenAlpha on the same graphic overwrites
// the faded value until the tween's next step.
void EngineExtend::SetColor(engine::Graphic* graphic, const engine::Color& color) {
  if (graphic) graphic->color = color;
}

void EngineExtend::SetColor(engine::Material* material, const engine::Color& color) {
  if (material) material->SetColor(color);
}

void EngineExtend::SetText(engine::Text* text, std::string_view value) {
  if (text) text->SetText(value);
}

// Makes `action` the button's single listener. The old ones go first, since clearing after the add
// would remove the new one too; ids handed out earlier for this button no longer name a listener.
// Without a button the id is 0.
EngineExtend::ClickId EngineExtend::OnClick(engine::Button* button, std::function<void()> action) {
  if (button == nullptr) return 0;
  button->onClick.RemoveAllListeners();
  return button->onClick.AddListener(std::move(action));
}

// Keeps the existing listeners, so adding the same action twice makes it run twice per click. Keep
// the id to take out just this one with RemoveClick.
EngineExtend::ClickId EngineExtend::AddClick(engine::Button* button, std::function<void()> action) {
  return button ? button->onClick.AddListener(std::move(action)) : 0;
}

void EngineExtend::RemoveClick(engine::Button* button, ClickId id) {
  if (button) button->onClick.RemoveListener(id);
}

void EngineExtend::RemoveAllClick(engine::Button* button) {
  if (button) button->onClick.RemoveAllListeners();
}

void EngineExtend::SetGray(engine::Image* /*image*/, bool /*gray*/) {}

void EngineExtend::SetTexture(engine::Image* image, std::string_view spriteName) {
  if (image) image->sprite.assign(spriteName);
}

// Puts a copy of the prefab under `parent`. The result is null without a parent or when the scene
// makes no copy, so callers have to check it.
engine::GameObject* EngineExtend::Add(engine::Transform* parent, const engine::Prefab& prefab,
                                      bool useParentLayer) {
  if (parent == nullptr) {
    engine::Log::Warning("Add: no parent to put a copy of {} under", prefab.source());
    return nullptr;
  }
  engine::GameObject* parentObject = parent->gameObject();
  engine::GameObject* child = parentObject->scene()->Instantiate(prefab, parent);
  if (child == nullptr) return nullptr;
  // Replaces the position, rotation and scale of the copy's root, so values authored on the
  // prefab's root do not survive.
  Reset(child->transform());
  if (useParentLayer) child->SetLayer(parentObject->layer());
  return child;
}

void EngineExtend::Reset(engine::Transform* transform) {
  if (transform == nullptr) return;
  transform->SetLocalPositionAndRotation(engine::Vector3(0.0f), engine::Quaternion(1, 0, 0, 0));
  transform->SetLocalScale(engine::Vector3(1.0f));
}

// Searches direct children only and returns the first match as it is, without touching its layer
// or transform. When there is none, it makes one from the prefab, or an empty object if `prefab`
// is null.
engine::Transform* EngineExtend::FindOrAdd(engine::Transform* parent, std::string_view name,
                                           const engine::Prefab* prefab) {
  if (parent == nullptr) return nullptr;
  for (int i = 0; i < parent->childCount(); ++i) {
    engine::Transform* child = parent->GetChild(i);
    if (child->name() == name) return child;
  }
  engine::GameObject* parentObject = parent->gameObject();
  engine::GameObject* child =
      prefab ? Add(parent, *prefab, true)
             : parentObject->scene()->CreateGameObject(std::string(name), parent);
  if (child == nullptr) return nullptr;
  // A copy may bear another name; without this the next call would not find it and would add a
  // second child. The layer is set here for the empty object, as Add has already done it for a
  // copy.
  child->SetName(std::string(name));
  child->SetLayer(parentObject->layer());
  return child->transform();
}

// The index moves forward, so the loop relies on Destroy leaving the child list unchanged while it
// runs; if a child dropped out at once, its neighbour would take its place and be passed over.
void EngineExtend::RemoveAllChildren(engine::Transform* transform) {
  if (transform == nullptr) return;
  for (int i = 0; i < transform->childCount(); ++i)
    engine::Scene::Destroy(transform->GetChild(i)->gameObject());
}

void EngineExtend::HideAllChildren(engine::Transform* transform) {
  if (transform == nullptr) return;
  for (int i = 0; i < transform->childCount(); ++i)
    transform->GetChild(i)->gameObject()->SetActive(false);
}

void EngineExtend::SetLocalPosition(engine::Transform* transform, float x, float y, float z) {
  if (transform) transform->SetLocalPosition(engine::Vector3(x, y, z));
}

void EngineExtend::SetLocalScale(engine::Transform* transform, float x, float y, float z) {
  if (transform) transform->SetLocalScale(engine::Vector3(x, y, z));
}

void EngineExtend::SetLocalScale(engine::Transform* transform, float uniform) {
  SetLocalScale(transform, uniform, uniform, uniform);
}

void EngineExtend::SetLocalRotation(engine::Transform* transform, float x, float y, float z) {
  if (transform) transform->SetLocalEulerAngles(engine::Vector3(x, y, z));
}

void EngineExtend::SetRotation(engine::Transform* transform, float x, float y, float z) {
  if (transform) transform->SetEulerAngles(engine::Vector3(x, y, z));
}

void EngineExtend::SetWidth(engine::RectTransform* rect, float width) {
  if (rect) rect->sizeDelta.x = width;
}

void EngineExtend::SetHeight(engine::RectTransform* rect, float height) {
  if (rect) rect->sizeDelta.y = height;
}

void EngineExtend::SetWH(engine::RectTransform* rect, float width, float height) {
  if (rect) rect->sizeDelta = engine::Vector2(width, height);
}

void EngineExtend::SetPosition(engine::RectTransform* rect, float x, float y) {
  if (rect) rect->anchoredPosition = engine::Vector2(x, y);
}

void EngineExtend::SetPositionX(engine::RectTransform* rect, float x) {
  if (rect) rect->anchoredPosition.x = x;
}

void EngineExtend::SetPositionY(engine::RectTransform* rect, float y) {
  if (rect) rect->anchoredPosition.y = y;
}

// A null rect gives (0, 0), which cannot be told apart from a rect that really is there.
engine::Vector2 EngineExtend::GetPosition(const engine::RectTransform* rect) {
  return rect ? rect->anchoredPosition : engine::Vector2(0.0f);
}

// Hides by layer, not by deactivating: the object is made active in both cases. After hiding,
// IsShow is therefore true while IsUIVisible is false. Showing also revives an object that Hide
// had switched off.
void EngineExtend::SetUIVisible(engine::RectTransform* rect, bool visible) {
  engine::GameObject* object = ObjectOf(rect);
  if (object == nullptr) return;
  object->SetLayer(visible ? kLayerUI : kLayerUIHide);
  object->SetActive(true);
}

// Needs both the active flag and exactly the UI layer, so an active object on the default layer is
// not visible by this test.
bool EngineExtend::IsUIVisible(const engine::RectTransform* rect) {
  const engine::GameObject* object = ObjectOf(rect);
  return object && object->activeSelf() && object->layer() == kLayerUI;
}

// Common path of the float tweens. `object` is dereferenced, so callers test for null first. The
// callbacks they pass hold raw component pointers and may run only while those components exist.
engine::Tween EngineExtend::TweenFloatOf(engine::GameObject* object, std::function<float()> getter,
                                         std::function<void(const float&)> setter, float to,
                                         float duration) {
  ObjectTaskGuard::On(*object);
  return GameEntry::Tween()
      .TweenFloat(std::move(getter), std::move(setter), to, duration)
      .SetTarget(object);
}

// Goes through the three-component tween with z held at 0; the setter drops z. It writes both
// axes, so it would fight with a TweenPosX or TweenPosY running on the same rect.
engine::Tween EngineExtend::TweenPos(engine::RectTransform* rect, const engine::Vector2& to,
                                     float duration) {
  if (rect == nullptr) return {};
  ObjectTaskGuard::On(*rect->gameObject());
  return GameEntry::Tween()
      .TweenVector3([rect] { return engine::Vector3(rect->anchoredPosition, 0.0f); },
                    [rect](const engine::Vector3& v) {
                      rect->anchoredPosition = {v.x, v.y};
                    },
                    engine::Vector3(to, 0.0f), duration)
      .SetTarget(rect->gameObject());
}

// Reads and writes x alone, so it can run beside TweenPosY on one rect to give each axis its own
// duration.
engine::Tween EngineExtend::TweenPosX(engine::RectTransform* rect, float x, float duration) {
  if (rect == nullptr) return {};
  return TweenFloatOf(
      rect->gameObject(), [rect] { return rect->anchoredPosition.x; },
      [rect](const float& v) { rect->anchoredPosition.x = v; }, x, duration);
}

engine::Tween EngineExtend::TweenPosY(engine::RectTransform* rect, float y, float duration) {
  if (rect == nullptr) return {};
  return TweenFloatOf(
      rect->gameObject(), [rect] { return rect->anchoredPosition.y; },
      [rect](const float& v) { rect->anchoredPosition.y = v; }, y, duration);
}

// Fades one graphic: the label if the object has one, otherwise the image. With both present the
// image keeps its alpha, and children are not touched; the CanvasGroup overload fades through the
// group's alpha instead.
engine::Tween EngineExtend::TweenAlpha(engine::GameObject* object, float to, float duration) {
  if (object == nullptr) return {};
  engine::Graphic* graphic = object->GetComponent<engine::Text>();
  if (graphic == nullptr) graphic = object->GetComponent<engine::Image>();
  if (graphic == nullptr) {
    engine::Log::Warning("TweenAlpha: {} has neither a label nor an image", object->name());
    return {};
  }
  return TweenFloatOf(
      object, [graphic] { return graphic->color.a; },
      [graphic](const float& a) { graphic->color.a = a; }, to, duration);
}

engine::Tween EngineExtend::TweenAlpha(engine::CanvasGroup* group, float to, float duration) {
  if (group == nullptr) return {};
  return TweenFloatOf(
      group->gameObject(), [group] { return group->alpha(); },
      [group](const float& a) { group->SetAlpha(a); }, to, duration);
}

// Counts from `from` whatever the label shows now, because the getter returns that constant. Each
// step is rounded to the nearest integer, halves away from zero: 2.4 shows 2 and 2.5 shows 3.
engine::Tween EngineExtend::TweenNum(engine::Text* text, int from, int to, float duration) {
  if (text == nullptr) return {};
  return TweenFloatOf(
      text->gameObject(), [from] { return static_cast<float>(from); },
      [text](const float& v) {
        // The digits live in this local buffer and the view only points into it, so the buffer
        // must stay in scope until SetText returns.
        const fmt::format_int digits(static_cast<long long>(std::lround(v)));
        text->SetText(std::string_view(digits.data(), digits.size()));
      },
      static_cast<float>(to), duration);
}

// Like TweenNum, but the rounded number is put into `format`. The closure owns the format string,
// since it is needed at each step after this call has returned.
engine::Tween EngineExtend::TweenText(engine::Text* text, int from, int to, float duration,
                                      std::string format) {
  if (text == nullptr) return {};
  return TweenFloatOf(
      text->gameObject(), [from] { return static_cast<float>(from); },
      [text, format = std::move(format)](const float& v) {
        text->SetText(engine::Format(format, std::lround(v)));
      },
      static_cast<float>(to), duration);
}

// Tweens a share from 0 to 1 and lets PathWalk turn it into a position. Both callbacks need the
// same walk, the getter to fill it and the setter to read it, so they share ownership and it lives
// as long as either of them.
engine::Tween EngineExtend::TweenAlongPath(engine::Transform* transform,
                                           std::vector<engine::Vector3> waypoints, float duration,
                                           bool local) {
  if (transform == nullptr) return {};
  auto walk = std::make_shared<PathWalk>(std::move(waypoints));
  return TweenFloatOf(
      transform->gameObject(),
      [walk, transform, local] {
        // The getter does more than return 0: it takes the start position at the moment the tween
        // asks for its start value, so a move made before then is included. It must run before the
        // setter. `local` has to match the setter's choice, or the path would mix local and world
        // coordinates.
        walk->Begin(local ? transform->localPosition() : transform->position());
        return 0.0f;
      },
      [walk, transform, local](const float& share) {
        const engine::Vector3 at = walk->At(share);
        if (local) {
          transform->SetLocalPosition(at);
        } else {
          transform->SetPosition(at);
        }
      },
      1.0f, duration);
}

engine::Tween EngineExtend::TweenLocalPath(engine::Transform* transform,
                                           std::vector<engine::Vector3> waypoints, float duration) {
  return TweenAlongPath(transform, std::move(waypoints), duration, true);
}

engine::Tween EngineExtend::TweenPath(engine::Transform* transform,
                                      std::vector<engine::Vector3> waypoints, float duration) {
  return TweenAlongPath(transform, std::move(waypoints), duration, false);
}

void EngineExtend::SetRenderMode(engine::Canvas* canvas, engine::Canvas::RenderMode mode) {
  if (canvas) canvas->renderMode = mode;
}

// Without a canvas the answer is ScreenSpaceOverlay, the same as for a canvas in that mode.
engine::Canvas::RenderMode EngineExtend::GetRenderMode(const engine::Canvas* canvas) {
  return canvas ? canvas->renderMode : engine::Canvas::RenderMode::ScreenSpaceOverlay;
}

// The AddIf overloads test for presence, not for content: 0 and an empty text are written, while
// an absent value leaves the key as it was, including an earlier entry.
void EngineExtend::AddIf(engine::AnalyticsProperties& properties, const std::string& key,
                         const std::optional<int>& value) {
  if (value) properties.Set(key, *value);
}

void EngineExtend::AddIf(engine::AnalyticsProperties& properties, const std::string& key,
                         const std::optional<std::string>& value) {
  if (value) properties.Set(key, *value);
}

// The map holds texts, so the number is stored in decimal form, 5 as "5". Assigning through the
// index replaces an existing entry, where insert would keep the old one.
void EngineExtend::AddIf(std::map<std::string, std::string>& map, const std::string& key,
                         const std::optional<int>& value) {
  if (value) map[key] = std::to_string(*value);
}

void EngineExtend::AddIf(std::map<std::string, std::string>& map, const std::string& key,
                         const std::optional<std::string>& value) {
  if (value) map[key] = *value;
}

}  // namespace game
