// The tween manager for scripts: value, alpha, position and scale tweens returning Tween
// handles (copied values: SetEase, SetDelay, SetLoops, OnComplete, Kill), and the Ease enum.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Transform.h"
#include "engine/script/EngineLuaBindingsParts.h"
#include "engine/script/LuaClass.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::luabind {

namespace {

// A tween of a transform vector. The target is held by reference: once it is destroyed the
// tween reads zero and writes nothing.
Tween TweenTransform(TweenManager& tweens, Transform* target, Vector3 to, float duration,
                     Vector3 (Transform::*get)() const, void (Transform::*set)(const Vector3&)) {
  // A null target throws here, when the script asks for the tween, so no handle is made for it.
  if (target == nullptr) throw std::invalid_argument("no transform to tween");
  // Both lambdas below capture their own copy of this reference and test it at each call, because
  // the target can be destroyed between two steps of a running tween.
  ObjectRef<Transform> ref(target);
  // get and set are member function pointers, so one helper serves different properties of a
  // Transform. SetTarget then ties the tween to the object; the KillAll binding below passes an
  // object's pointer to find such tweens.
  return tweens
      .TweenVector3([ref, get] { return ref ? ((*ref).*get)() : Vector3(0.0f); },
                    [ref, set](const Vector3& v) {
                      if (ref) ((*ref).*set)(v);
                    },
                    to, duration)
      .SetTarget(target);
}

// Returns by value, so the getter lambda of TweenLocalPosition hands the tween a copy that later
// moves of the transform do not change.
Vector3 LocalPosition(const Transform& t) {
  return t.localPosition();
}
Vector3 LocalScale(const Transform& t) {
  return t.localScale();
}

}  // namespace

// Registers the two enums, then the Tween handle, then the manager whose methods create the
// handles. Those methods return what the tween calls return, which is what lets scripts chain
// SetEase, SetDelay and the rest.
void RegisterTweens(LuaBinding& binding) {
  std::vector<std::pair<std::string, int64_t>> eases;
  // The number given to scripts is the enumerator's own value, so Ease must run from 0 to
  // kEaseCount - 1 without gaps. An ease that the count and Easing::Name cover reaches scripts
  // with no change here.
  for (int i = 0; i < kEaseCount; ++i)
    eases.emplace_back(std::string(Easing::Name(static_cast<Ease>(i))), i);
  // AddEnum copies names and numbers into Lua tables, so the local vector may go out of scope
  // afterwards.
  binding.AddEnum("Ease", eases);
  // Unlike Ease, this list is written by hand: a new LoopType stays unknown to scripts until it
  // gets an entry.
  LuaEnum<LoopType>(binding, "LoopType",
                    {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}});

  // ReadOnly entries are read without a call (tween.IsActive), Method entries are called with a
  // colon (tween:Pause()). Kill without an argument means Kill(false).
  LuaClass<Tween>(binding, "Tween")
      .ReadOnly("IsActive", &Tween::IsActive)
      .ReadOnly("IsPlaying", &Tween::IsPlaying)
      .Method("Kill",
              [](Tween& t, std::optional<bool> complete) { t.Kill(complete.value_or(false)); })
      .Method("Pause", &Tween::Pause)
      .Method("Play", &Tween::Play)
      .Method("SetEase", &Tween::SetEase)
      .Method("SetDelay", &Tween::SetDelay)
      .Method("SetLoops",
              [](Tween& t, int count, std::optional<LoopType> type) {
                // SetLoops(3) from a script arrives as SetLoops(3, LoopType::Restart).
                return t.SetLoops(count, type.value_or(LoopType::Restart));
              })
      .Method("SetUnscaled", [](Tween& t) { return t.SetUpdate(TweenUpdateMode::Unscaled); })
      .Method("OnComplete",
              [](Tween& t, LuaFunction fn) {
                // An empty function is passed on as an empty callback; wrapping it would leave a
                // lambda that calls nothing valid when the tween completes.
                if (!fn) return t.OnComplete({});
                // The lambda holds its own copy of fn, so the callback does not depend on the
                // argument of this call.
                return t.OnComplete([fn] { fn(); });
              })
      .Method("OnUpdate", [](Tween& t, LuaFunction fn) {
        // Same rule as OnComplete: an empty function becomes an empty callback.
        if (!fn) return t.OnUpdate({});
        return t.OnUpdate([fn] { fn(); });
      });

  LuaClass<TweenManager>(binding, "TweenManager")
      .Method("TweenValue",
              [](TweenManager& tweens, float from, float to, float duration, LuaFunction onValue) {
                // There is no object to read from, so the current number lives in a float shared
                // by the two lambdas, which keep it alive after this call returns. Tweening from 0
                // to 10, the getter first gives 0; once the setter has received 2.5, it gives 2.5.
                auto value = std::make_shared<float>(from);
                return tweens.TweenFloat([value] { return *value; },
                                         [value, onValue](const float& v) {
                                           *value = v;
                                           // The number is stored before the script function runs,
                                           // so the getter already agrees with it during that
                                           // call.
                                           onValue(v);
                                         },
                                         to, duration);
              })
      .Method("TweenAlpha",
              [](TweenManager& tweens, CanvasGroup* group, float to, float duration) {
                if (group == nullptr) throw std::invalid_argument("no canvas group to fade");
                // The fade must not keep using a group destroyed midway: without the reference
                // test the getter reads 0 and the setter does nothing.
                ObjectRef<CanvasGroup> ref(group);
                return tweens
                    .TweenFloat([ref] { return ref ? ref->alpha() : 0.0f; },
                                [ref](const float& a) {
                                  // Goes through SetAlpha, the same setter that the script
                                  // property CanvasGroup.alpha uses.
                                  if (ref) ref->SetAlpha(a);
                                },
                                to, duration)
                    .SetTarget(group);
              })
      .Method("TweenColorAlpha",
              [](TweenManager& tweens, Graphic* graphic, float to, float duration) {
                if (graphic == nullptr) throw std::invalid_argument("no graphic to fade");
                ObjectRef<Graphic> ref(graphic);
                return tweens
                    .TweenFloat([ref] { return ref ? ref->color.a : 0.0f; },
                                [ref](const float& a) {
                                  // Writes the alpha channel alone, so a tint that a script sets
                                  // during the fade keeps its red, green and blue.
                                  if (ref) ref->color.a = a;
                                },
                                to, duration)
                    .SetTarget(graphic);
              })
      .Method("TweenPosition",
              [](TweenManager& tweens, Transform* t, Vector3 to, float duration) {
                // TweenTransform accepts a const getter returning Vector3 by value; a member
                // pointer with another return type would not convert to its parameter.
                return TweenTransform(tweens, t, to, duration, &Transform::position,
                                      &Transform::SetPosition);
              })
      .Method("TweenLocalPosition",
              [](TweenManager& tweens, Transform* t, Vector3 to, float duration) {
                if (t == nullptr) throw std::invalid_argument("no transform to tween");
                ObjectRef<Transform> ref(t);
                // Same shape as TweenTransform, with the read going through the LocalPosition
                // helper.
                return tweens
                    .TweenVector3([ref] { return ref ? LocalPosition(*ref) : Vector3(0.0f); },
                                  [ref](const Vector3& v) {
                                    if (ref) ref->SetLocalPosition(v);
                                  },
                                  to, duration)
                    .SetTarget(t);
              })
      .Method("TweenScale",
              [](TweenManager& tweens, Transform* t, Vector3 to, float duration) {
                if (t == nullptr) throw std::invalid_argument("no transform to tween");
                ObjectRef<Transform> ref(t);
                // Reads through LocalScale and writes through SetLocalScale, under the same rule
                // for a destroyed target.
                return tweens
                    .TweenVector3([ref] { return ref ? LocalScale(*ref) : Vector3(0.0f); },
                                  [ref](const Vector3& v) {
                                    if (ref) ref->SetLocalScale(v);
                                  },
                                  to, duration)
                    .SetTarget(t);
              })
      .Method(
          "TweenAnchoredPosition",
          [](TweenManager& tweens, RectTransform* rect, Vector2 to, float duration) {
            if (rect == nullptr) throw std::invalid_argument("no rect transform to tween");
            ObjectRef<RectTransform> ref(rect);
            // The 2D position travels as a Vector3 with z = 0 at both ends: a target of (30, -10)
            // is tweened as (30, -10, 0), and the setter drops z again.
            return tweens
                .TweenVector3(
                    [ref] { return ref ? Vector3(ref->anchoredPosition, 0.0f) : Vector3(0.0f); },
                    [ref](const Vector3& v) {
                      if (ref) ref->anchoredPosition = Vector2(v);
                    },
                    Vector3(to, 0.0f), duration)
                .SetTarget(rect);
          })
      .Method(
          "DelayedCall",
          [](TweenManager& tweens, float seconds, LuaFunction fn, std::optional<bool> unscaled) {
            // Unlike OnComplete, an empty function is an error here, since calling it is the whole
            // purpose of the request.
            if (!fn) throw std::invalid_argument("a function to call is required");
            return tweens.DelayedCall(
                seconds, [fn] { fn(); }, unscaled.value_or(false));
          })
      .Method("KillAll",
              [](TweenManager& tweens, LuaValue target, std::optional<bool> complete) {
                // The argument is taken as a LuaValue so that objects of different classes are
                // accepted. Numbers, strings and nil hold no LuaObject and throw.
                const auto* object = std::get_if<LuaObject>(&target);
                if (object == nullptr) throw std::invalid_argument("an object expected");
                return tweens.KillAll(object->pointer, complete.value_or(false));
              })
      .ReadOnly("ActiveCount", &TweenManager::ActiveCount);
}

}  // namespace engine::luabind
