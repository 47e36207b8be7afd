#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/scene/ComponentTypeIndex.h"
#include "engine/scene/Trackable.h"

namespace engine {

class GameObject;
class Scene;
class Transform;
// Defined by the physics module, which calls the trigger and collision hooks below on every
// component of both objects involved.
class Collider;
struct Collision;

// Which per-frame phases a component type takes part in. The scene keeps one flat list per
// phase and leaves out components whose type does not override that phase's function.
enum ComponentPhase : uint8_t {
  kPhaseNone = 0,
  kPhaseFixedUpdate = 1,
  kPhaseUpdate = 2,
  kPhaseLateUpdate = 4,
  kPhaseAll = 7,
};

// Base of everything attached to a GameObject. Lifecycle, in order:
//   Awake        once, right after the component is attached (after its fields and references
//                are set when it comes from a scene or prefab file), active or not;
//   OnEnable     each time it becomes enabled while its object is active in the hierarchy;
//   Start        once, before its first FixedUpdate / Update, at the scene's next phase;
//   FixedUpdate / Update / LateUpdate   every step / frame while enabled and active;
//   OnDisable    pairs with every OnEnable (also before OnDestroy);
//   OnDestroy    once, when a destroy takes effect (Scene::ProcessDestroyed) or the scene goes.
// `enabled` behaves like a behaviour's flag: SetEnabled raises OnEnable / OnDisable when the
// object is active in the hierarchy.
class Component : public Trackable {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject* gameObject() const { return m_gameObject; }
  Transform* transform() const;

  bool enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  // True from the Destroy call on (on the component or its object), before it takes effect.
  bool IsDestroyed() const;
  // The number of its dynamic type (ComponentTypeIndex), set when attached; kNone before.
  uint16_t typeIndex() const { return m_typeIndex; }

  // Shorthands for the same calls on gameObject() (defined in GameObject.h).
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponents() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate(float /*fixedDeltaTime*/) {}
  virtual void Update(float /*deltaTime*/) {}
  virtual void LateUpdate(float /*deltaTime*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Physics hooks (see Collider / Collision in the physics module).
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Scene;

  // Enabled, active, not being destroyed: the condition for OnEnable and the update phases.
  bool IsLive() const;
  void CallEnable();
  void CallDisable();

  GameObject* m_gameObject = nullptr;
  uint8_t m_phases = kPhaseAll;
  uint16_t m_typeIndex = ComponentTypeIndex::kNone;
  bool m_enabled = true;
  bool m_awoken = false;
  bool m_enableCalled = false;  // OnEnable ran and OnDisable has not yet
  bool m_started = false;
  bool m_destroyPending = false;
  bool m_destroyed = false;  // OnDestroy ran
};

// What dynamic_cast<T*>(c) gives (c as a T or a type derived from it, or a cross cast to T;
// nullptr when it is none of those), read from T's table by the component's type number.
template <typename T>
T* ComponentCast(Component* c) {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, Component>) {
    return c;
  } else {
    if (!c) return nullptr;
    const uint16_t index = c->typeIndex();
    if (index >= ComponentTypeIndex::kCapacity) return dynamic_cast<U*>(c);
    std::atomic<uint8_t>& entry = detail::ComponentIsATable<U>::entries[index];
    uint8_t state = entry.load(std::memory_order_relaxed);
    if (state == detail::kIsAUnknown) state = detail::LearnIsA<U>(c, entry);
    if (state == detail::kIsANo) return nullptr;
    if constexpr (detail::kStaticFromComponent<U>)
      if (state == detail::kIsAStatic) return static_cast<U*>(c);
    return dynamic_cast<U*>(c);
  }
}
template <typename T>
const T* ComponentCast(const Component* c) {
  return ComponentCast<T>(const_cast<Component*>(c));
}

namespace detail {
// True when T (or a base between T and Component) declares the member. A declaration that is
// not accessible from here (private or protected override) also counts as an override.
#define ENGINE_SCENE_OVERRIDES(fn, Sig)              \
  template <typename T>                              \
  constexpr bool Overrides_##fn() {                  \
    if constexpr (requires { &T::fn; })              \
      return !std::is_same_v<decltype(&T::fn), Sig>; \
    else                                             \
      return true;                                   \
  }
ENGINE_SCENE_OVERRIDES(FixedUpdate, void (Component::*)(float))
ENGINE_SCENE_OVERRIDES(Update, void (Component::*)(float))
ENGINE_SCENE_OVERRIDES(LateUpdate, void (Component::*)(float))
#undef ENGINE_SCENE_OVERRIDES
}  // namespace detail

// The phases a component type takes part in, from the functions it overrides.
template <typename T>
constexpr uint8_t PhasesOf() {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  return static_cast<uint8_t>((detail::Overrides_FixedUpdate<T>() ? kPhaseFixedUpdate : 0) |
                              (detail::Overrides_Update<T>() ? kPhaseUpdate : 0) |
                              (detail::Overrides_LateUpdate<T>() ? kPhaseLateUpdate : 0));
}

}  // namespace engine

// Completes the GetComponent shorthands above.
#include "engine/scene/GameObject.h"
