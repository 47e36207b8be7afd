#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LoadError.h"
#include "engine/scene/Transform.h"

namespace engine {

class Prefab;

// Owns root GameObjects (and through them everything below) and runs their per-frame phases.
//
// Phases: FixedUpdate(dt) and Update(dt) first run the Start of every live component that has
// not started yet, then the phase function of every live component (enabled, object active in
// the hierarchy, not being destroyed) in hierarchy order. LateUpdate(dt) runs only started
// components. The per-phase lists are flat and rebuilt only after something changed (a
// component added, an object activated, a destroy processed), so a frame in steady state
// allocates nothing. Changes made during a phase take effect from the next phase: a component
// added during Update starts and updates on the next frame; one disabled or destroyed during
// Update is skipped for the rest of it.
//
// Destroy marks an object (with its subtree) or a component at once (IsDestroyed() is true, it
// no longer updates) but it stays reachable until ProcessDestroyed, which the application calls
// at the end of the frame. Then, children first (deepest first, and within an object in
// component order), each component gets OnDisable (when enabled and active) and OnDestroy, and
// the objects are freed; finds no longer return them. Destroys requested by those callbacks are
// processed in the same call. Destroying the Scene does the same for everything it holds.
class Scene {
 public:
  explicit Scene(std::string name = "Scene");
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return m_name; }

  // A new empty object under parent (a root of this scene when parent is null; an object of
  // the parent's scene otherwise).
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  // Builds live copies of the prefab's root object and everything below it, under parent as
  // above, with local transforms as stored. Components are new instances with the prefab's field
  // values, references inside the prefab point at the new copies. The copy is named
  // "<root name>(Clone)"; Awake then OnEnable run once the whole copy is in place. Returns null
  // (and logs) when the prefab does not hold exactly one root object.
  GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
  // Adds every root object of a scene file to this scene, names unchanged. On failure nothing
  // is added and `error` (when given) says why.
  bool Populate(const Prefab& content, LoadError* error = nullptr);

  int rootCount() const { return static_cast<int>(m_roots.size()); }
  GameObject* GetRoot(int index) const;
  void GetRootGameObjects(std::vector<GameObject*>& out) const;
  // A root by name, or an object by path from a root ("Map/Area0/Pos12").
  GameObject* Find(std::string_view path) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <typename T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;

  void FixedUpdate(float fixedDeltaTime);
  void Update(float deltaTime);
  void LateUpdate(float deltaTime);

  // Deferred destroys (see above). Either works on an object of any scene: it is queued on the
  // scene that owns it. Repeated calls are harmless.
  static void Destroy(GameObject* object);
  static void Destroy(Component* component);
  void ProcessDestroyed();
  bool HasPendingDestroy() const {
    return !m_pendingObjects.empty() || !m_pendingComponents.empty();
  }

  // Sizes of the per-phase lists as of the last rebuild (diagnostics, benchmarks).
  size_t UpdateListSize() const { return m_updateList.size(); }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  void MarkListsDirty() { m_listsDirty = true; }
  void RebuildListsIfDirty();
  void Collect(GameObject& object);
  void RunStarts();
  template <void (Component::*Phase)(float)>
  void RunPhase(std::vector<Component*>& list, float dt);

  void AppendRoot(std::unique_ptr<GameObject> object);
  std::unique_ptr<GameObject> DetachRoot(GameObject* object);
  int IndexOfRoot(const GameObject* object) const;
  // Places built objects, then Awake on all of them, then OnEnable on the live ones.
  void Adopt(std::vector<std::unique_ptr<GameObject>> built, Transform* parent);
  static void AwakeTree(GameObject& object);
  static void EnableTree(GameObject& object);
  static void TeardownTree(GameObject& object);
  static void TeardownComponent(Component& component);
  static bool HasPendingAncestor(const GameObject& object);

  std::string m_name;
  std::vector<std::unique_ptr<GameObject>> m_roots;
  std::vector<Component*> m_startList;
  std::vector<Component*> m_fixedList;
  std::vector<Component*> m_updateList;
  std::vector<Component*> m_lateList;
  std::vector<GameObject*> m_pendingObjects;
  std::vector<GameObject*> m_objectBatch;
  std::vector<Component*> m_pendingComponents;
  std::vector<Component*> m_componentBatch;
  int m_iterating = 0;
  bool m_listsDirty = true;
  bool m_tearingDown = false;
};

template <typename T>
T* Scene::FindObjectOfType(bool includeInactive) const {
  for (const auto& root : m_roots)
    if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <typename T>
void Scene::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
  for (const auto& root : m_roots) root->GetComponentsInChildren(out, includeInactive);
}

}  // namespace engine
