#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;

// An object of a scene: a name, an active flag, a layer, its Transform, its components and its
// child objects, all owned by it. GameObjects are made by a Scene (CreateGameObject,
// Instantiate, loading) and released by Scene::Destroy.
//
// Activation: SetActive changes activeSelf; when that changes activeInHierarchy, OnEnable /
// OnDisable run on the enabled components of this object and then, depth first, of every
// descendant whose own activeSelf is true (a child that is itself inactive, and everything below
// it, gets nothing). Parents run before their children in both directions.
class GameObject : public Trackable {
 public:
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  Transform* transform() { return &m_transform; }
  const Transform* transform() const { return &m_transform; }
  // The scene that owns this object (nullptr only while a loader is still building it).
  Scene* scene() const { return m_scene; }
  // Unique over the run; never reused.
  uint64_t instanceId() const { return m_instanceId; }

  bool activeSelf() const { return m_activeSelf; }
  bool activeInHierarchy() const { return m_activeInHierarchy; }
  void SetActive(bool active);
  int layer() const { return m_layer; }
  void SetLayer(int layer) { m_layer = layer; }
  // True from Scene::Destroy on (on it or an ancestor), before the destroy takes effect.
  bool IsDestroyed() const { return m_destroyPending; }

  GameObject* parent() const { return m_parent; }
  // Names from the root down ("Map/Area0/Pos12"), as Scene::Find takes them; for messages.
  std::string Path() const;
  int childCount() const { return static_cast<int>(m_children.size()); }
  GameObject* GetChild(int index) const;

  // Attaches a new T built from args: Awake at once, then OnEnable when active in the hierarchy.
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args);

  int componentCount() const { return static_cast<int>(m_components.size()); }
  Component* GetComponentAt(int index) const;

  // The first component that is a T (T or derived), in attach order; disabled ones included.
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  void GetComponents(std::vector<T*>& out) const;  // appends
  template <typename T>
  std::vector<T*> GetComponents() const;
  // This object first, then its descendants depth first. Without includeInactive, objects that
  // are not active in the hierarchy are skipped (with their subtrees).
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // This object first, then its ancestors.
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const;

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  friend class ObjectBuilder;

  GameObject(Scene* scene, std::string name);

  // Attaches without lifecycle calls (loaders call Awake / OnEnable once the tree is complete).
  // typeIndex: ComponentTypeIndex of the component's dynamic type, looked up when not given.
  Component* AttachComponent(std::unique_ptr<Component> component, uint8_t phases,
                             uint16_t typeIndex = ComponentTypeIndex::kNone);
  // Attach plus Awake and OnEnable.
  void AddComponentLive(std::unique_ptr<Component> component, uint8_t phases, uint16_t typeIndex);
  void AppendChild(std::unique_ptr<GameObject> child);
  std::unique_ptr<GameObject> DetachChild(GameObject* child);
  void SetSceneRecursive(Scene* scene);
  // Recomputes activeInHierarchy below a changed parent, raising OnEnable / OnDisable.
  void PropagateActive(bool parentActive);
  void MarkSceneDirty() const;
  int IndexOfChild(const GameObject* child) const;

  template <typename T>
  static T* FindIn(const GameObject& object);
  template <typename T>
  static T* FindInChildren(const GameObject& object, bool includeInactive);

  std::string m_name;
  Transform m_transform;
  Scene* m_scene = nullptr;
  GameObject* m_parent = nullptr;
  std::vector<std::unique_ptr<Component>> m_components;
  std::vector<std::unique_ptr<GameObject>> m_children;
  uint64_t m_instanceId = 0;
  int m_layer = 0;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = true;
  bool m_destroyPending = false;
};

template <typename T, typename... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = owned.get();
  AddComponentLive(std::move(owned), PhasesOf<T>(), ComponentTypeIndex::Of<T>());
  return raw;
}

template <typename T>
T* GameObject::FindIn(const GameObject& object) {
  for (const auto& c : object.m_components)
    if (T* t = ComponentCast<T>(c.get())) return t;
  return nullptr;
}

template <typename T>
T* GameObject::GetComponent() const {
  return FindIn<T>(*this);
}

template <typename T>
void GameObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : m_components)
    if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  GetComponents(out);
  return out;
}

template <typename T>
T* GameObject::FindInChildren(const GameObject& object, bool includeInactive) {
  if (!includeInactive && !object.m_activeInHierarchy) return nullptr;
  if (T* t = FindIn<T>(object)) return t;
  for (const auto& child : object.m_children)
    if (T* t = FindInChildren<T>(*child, includeInactive)) return t;
  return nullptr;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  return FindInChildren<T>(*this, includeInactive);
}

template <typename T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !m_activeInHierarchy) return;
  GetComponents(out);
  for (const auto& child : m_children) child->GetComponentsInChildren(out, includeInactive);
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  GetComponentsInChildren(out, includeInactive);
  return out;
}

template <typename T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const GameObject* o = this; o; o = o->m_parent) {
    if (!includeInactive && !o->m_activeInHierarchy) continue;
    if (T* t = FindIn<T>(*o)) return t;
  }
  return nullptr;
}

// Component shorthands declared in Component.h.
template <typename T>
T* Component::GetComponent() const {
  return m_gameObject->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return m_gameObject->GetComponentInParent<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponents() const {
  return m_gameObject->GetComponents<T>();
}

}  // namespace engine
