#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiEvent.h"

namespace engine {
class AnalyticsProperties;
class Button;
class CanvasGroup;
class Component;
class GameObject;
class Graphic;
class Image;
class Material;
class Prefab;
class RectTransform;
class Slider;
class Text;
class Transform;
}  // namespace engine

namespace game {

// One-line operations on engine objects for forms and scripts. A null object is ignored (and
// a query on it gives null, false or zero), since scripts pass whatever they hold.
//
// Tweens made here are bound to the animated object: they end, without completing, when it is
// destroyed (ObjectTaskGuard), and the returned handle takes further settings (ease, delay,
// loops, update mode).
class EngineExtend {
 public:
  using ClickId = engine::UiEvent<>::ListenerId;

  // Layer numbers by name. "UI" holds the shown UI; "UI_Hide" keeps an element active (its
  // scripts and layout run) but out of the UI's drawing.
  static constexpr int kLayerDefault = 0;
  static constexpr int kLayerUI = 5;
  static constexpr int kLayerUIHide = 8;
  // The layer of that name; -1 for a name that is not a layer.
  static int NameToLayer(std::string_view layerName);

  // Objects and components (a component stands for its object).
  static void Show(engine::GameObject* object);
  static void Show(engine::Component* component);
  static void Hide(engine::GameObject* object);
  static void Hide(engine::Component* component);
  // The object's own active flag.
  static bool IsShow(const engine::GameObject* object);
  static bool IsShow(const engine::Component* component);
  // Local scale one when shown, zero when not (the object stays active).
  static void ShowByScale(engine::GameObject* object, bool show);
  static void ShowByScale(engine::Component* component, bool show);
  // Kept for callers written for pooled objects; objects here are not pooled, so it does
  // nothing.
  static void Despawn(engine::GameObject* object);
  // The object's layer only, not its children's. An unknown name is logged and ignored.
  static void SetLayer(engine::GameObject* object, int layer);
  static void SetLayer(engine::GameObject* object, std::string_view layerName);

  // Component shortcuts: the object's first component of that kind, or null.
  static engine::RectTransform* RT(const engine::GameObject* object);
  static engine::RectTransform* RT(const engine::Component* component);
  static engine::Image* Image(const engine::GameObject* object);
  static engine::Image* Image(const engine::Component* component);
  static engine::Text* Text(const engine::GameObject* object);
  static engine::Text* Text(const engine::Component* component);
  static engine::Button* Button(const engine::GameObject* object);
  static engine::Button* Button(const engine::Component* component);
  static engine::Slider* Slider(const engine::GameObject* object);
  static engine::Slider* Slider(const engine::Component* component);
  static engine::CanvasGroup* CanvasGroup(const engine::GameObject* object);
  static engine::CanvasGroup* CanvasGroup(const engine::Component* component);

  // UI components and materials.
  static void SetColor(engine::Graphic* graphic, const engine::Color& color);
  static void SetColor(engine::Material* material, const engine::Color& color);
  static void SetText(engine::Text* text, std::string_view value);
  // The button's only click listener from now on (the earlier ones are removed).
  static ClickId OnClick(engine::Button* button, std::function<void()> action);
  // One more click listener; its id removes it again.
  static ClickId AddClick(engine::Button* button, std::function<void()> action);
  static void RemoveClick(engine::Button* button, ClickId id);
  static void RemoveAllClick(engine::Button* button);
  // Kept for forms that grey out images; the UI has no grey rendering, so it does nothing.
  static void SetGray(engine::Image* image, bool gray);
  // The image's sprite (an asset path).
  static void SetTexture(engine::Image* image, std::string_view spriteName);

  // Transforms.
  // Instantiates the prefab under `parent` at zero local position, no rotation and unit scale,
  // in the parent's layer when `useParentLayer`. Null (logged) without a parent or when the
  // prefab does not instantiate.
  static engine::GameObject* Add(engine::Transform* parent, const engine::Prefab& prefab,
                                 bool useParentLayer = false);
  // Zero local position, no local rotation, unit local scale.
  static void Reset(engine::Transform* transform);
  // The direct child named `name`; when there is none, a new child of that name in the parent's
  // layer: the prefab's copy when one is given, else an empty object.
  static engine::Transform* FindOrAdd(engine::Transform* parent, std::string_view name,
                                      const engine::Prefab* prefab = nullptr);
  // Destroys every direct child.
  static void RemoveAllChildren(engine::Transform* transform);
  // Deactivates every direct child.
  static void HideAllChildren(engine::Transform* transform);
  static void SetLocalPosition(engine::Transform* transform, float x, float y, float z);
  static void SetLocalScale(engine::Transform* transform, float x, float y, float z);
  static void SetLocalScale(engine::Transform* transform, float uniform);
  // Euler degrees, local and world.
  static void SetLocalRotation(engine::Transform* transform, float x, float y, float z);
  static void SetRotation(engine::Transform* transform, float x, float y, float z);

  // Rect transforms: size (sizeDelta) and position (anchoredPosition).
  static void SetWidth(engine::RectTransform* rect, float width);
  static void SetHeight(engine::RectTransform* rect, float height);
  static void SetWH(engine::RectTransform* rect, float width, float height);
  static void SetPosition(engine::RectTransform* rect, float x, float y);
  static void SetPositionX(engine::RectTransform* rect, float x);
  static void SetPositionY(engine::RectTransform* rect, float y);
  static engine::Vector2 GetPosition(const engine::RectTransform* rect);
  // Shown: layer "UI" and active. Hidden: layer "UI_Hide", still active.
  static void SetUIVisible(engine::RectTransform* rect, bool visible);
  // Active and on layer "UI".
  static bool IsUIVisible(const engine::RectTransform* rect);

  // Tweens.
  // The anchored position, both axes or one.
  static engine::Tween TweenPos(engine::RectTransform* rect, const engine::Vector2& to,
                                float duration);
  static engine::Tween TweenPosX(engine::RectTransform* rect, float x, float duration);
  static engine::Tween TweenPosY(engine::RectTransform* rect, float y, float duration);
  // The alpha of the object's label, or else of its image; an empty tween (logged) with neither.
  static engine::Tween TweenAlpha(engine::GameObject* object, float to, float duration);
  static engine::Tween TweenAlpha(engine::CanvasGroup* group, float to, float duration);
  // Counts from `from` to `to`, writing the rounded value in decimal into the label on every
  // step.
  static engine::Tween TweenNum(engine::Text* text, int from, int to, float duration);
  // The same, written through a composite format ("{0}", "${0}").
  static engine::Tween TweenText(engine::Text* text, int from, int to, float duration,
                                 std::string format = "{0}");
  // Moves from where the transform is when the tween starts through the waypoints in straight
  // lines, at an even speed along the whole path (before easing): local and world positions.
  static engine::Tween TweenLocalPath(engine::Transform* transform,
                                      std::vector<engine::Vector3> waypoints, float duration);
  static engine::Tween TweenPath(engine::Transform* transform,
                                 std::vector<engine::Vector3> waypoints, float duration);

  // Canvases.
  static void SetRenderMode(engine::Canvas* canvas, engine::Canvas::RenderMode mode);
  // Overlay for a null canvas.
  static engine::Canvas::RenderMode GetRenderMode(const engine::Canvas* canvas);

  // Property maps: the key is added only when the value is there.
  static void AddIf(engine::AnalyticsProperties& properties, const std::string& key,
                    const std::optional<int>& value);
  static void AddIf(engine::AnalyticsProperties& properties, const std::string& key,
                    const std::optional<std::string>& value);
  // The sorted text map takes the int in decimal.
  static void AddIf(std::map<std::string, std::string>& map, const std::string& key,
                    const std::optional<int>& value);
  static void AddIf(std::map<std::string, std::string>& map, const std::string& key,
                    const std::optional<std::string>& value);

 private:
  static engine::Tween TweenAlongPath(engine::Transform* transform,
                                      std::vector<engine::Vector3> waypoints, float duration,
                                      bool local);
  static engine::Tween TweenFloatOf(engine::GameObject* object, std::function<float()> getter,
                                    std::function<void(const float&)> setter, float to,
                                    float duration);
};

}  // namespace game
