/*
 * Keeps a tree of objects and takes it through creation, the update phases and deferred
 * destruction. Prefab trees enter through Adopt, which places them completely before a callback
 * runs. Changes to the tree only set a dirty flag; the next phase then walks the roots and
 * rebuilds flat lists of raw component pointers. While such a list is being walked, m_iterating
 * holds back both the rebuild and ProcessDestroyed, so the pointers stay good. Destroy only marks
 * and queues; the callbacks and the freeing follow in ProcessDestroyed.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/ObjectBuilder.h"
#include "engine/scene/Prefab.h"

namespace engine {
namespace {
// Destroy callbacks may keep destroying; this bounds a runaway chain.
constexpr int kMaxDestroyRounds = 64;
}  // namespace

Scene::Scene(std::string name) : m_name(std::move(name)) {}

// The flag goes up first, so Destroy calls made by the callbacks are ignored: everything goes
// anyway. All roots are torn down before the first is freed, so a callback can still reach objects
// under another root. The loop goes by index and reads the size anew, because a callback may add a
// root.
Scene::~Scene() {
  m_tearingDown = true;
  for (size_t i = 0; i < m_roots.size(); ++i) TeardownTree(*m_roots[i]);
  m_roots.clear();
}

GameObject* Scene::GetRoot(int index) const {
  if (index < 0 || index >= static_cast<int>(m_roots.size())) return nullptr;
  return m_roots[static_cast<size_t>(index)].get();
}

void Scene::GetRootGameObjects(std::vector<GameObject*>& out) const {
  for (const auto& r : m_roots) out.push_back(r.get());
}

// For "Map/Area0/Pos12" the roots are compared with "Map" and the rest, "Area0/Pos12", is left to
// Transform::Find. Roots may share a name: when the rest is not found under one, the search goes
// on to the next.
GameObject* Scene::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (const auto& r : m_roots) {
    if (r->name() != first) continue;
    if (slash == std::string_view::npos) return r.get();
    if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

// ---- creation -------------------------------------------------------------------------------

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
  Scene* target = parent ? parent->gameObject()->scene() : this;
  std::unique_ptr<GameObject> owned(new GameObject(target, std::move(name)));
  GameObject* raw = owned.get();
  if (parent) {
    GameObject* p = parent->gameObject();
    p->AppendChild(std::move(owned));
    // A new object under an inactive parent starts out inactive in the hierarchy; with no parent
    // it keeps the state it was constructed with.
    raw->m_activeInHierarchy = p->m_activeInHierarchy;
  } else {
    target->AppendRoot(std::move(owned));
  }
  target->MarkListsDirty();
  return raw;
}

GameObject* Scene::Instantiate(const Prefab& prefab, Transform* parent) {
  if (prefab.roots().size() != 1) {
    Log::EngineError("Instantiate: '{}' holds {} root objects; a prefab has exactly one",
                     prefab.source(), prefab.roots().size());
    return nullptr;
  }
  ObjectBuilder builder(prefab);
  if (!builder.Build()) {
    Log::EngineError("Instantiate: {}", builder.error().ToString());
    return nullptr;
  }
  std::vector<std::unique_ptr<GameObject>> built = builder.TakeRoots();
  GameObject* root = built.front().get();
  // Renamed before Adopt, so Awake already sees the "(Clone)" name.
  root->SetName(prefab.roots().front().name + "(Clone)");
  Adopt(std::move(built), parent);
  return root;
}

bool Scene::Populate(const Prefab& content, LoadError* error) {
  ObjectBuilder builder(content);
  if (!builder.Build()) {
    if (error) *error = builder.error();
    return false;
  }
  Adopt(builder.TakeRoots(), nullptr);
  return true;
}

void Scene::Adopt(std::vector<std::unique_ptr<GameObject>> built, Transform* parent) {
  Scene* target = parent ? parent->gameObject()->scene() : this;
  GameObject* p = parent ? parent->gameObject() : nullptr;
  std::vector<GameObject*> placed;
  placed.reserve(built.size());
  for (auto& object : built) {
    GameObject* raw = object.get();
    raw->SetSceneRecursive(target);
    // Built trees carry their flags as if under an active parent; correct them for this one.
    raw->m_activeInHierarchy = raw->m_activeSelf;
    if (p)
      p->AppendChild(std::move(object));
    else
      target->AppendRoot(std::move(object));
    raw->m_transform.m_worldDirty = false;
    // A world transform worked out before the object was placed would not hold under its new
    // parent.
    raw->m_transform.MarkWorldDirty();
    // A root has nothing above it to switch it off, so it counts as lying under an active parent.
    raw->PropagateActive(p ? p->m_activeInHierarchy : true);
    placed.push_back(raw);
  }
  target->MarkListsDirty();
  // Two passes, so that an OnEnable finds each placed object awake, including those of later
  // roots. The raw pointers survive the callbacks because Destroy frees nothing at once.
  for (GameObject* o : placed) AwakeTree(*o);
  for (GameObject* o : placed) EnableTree(*o);
}

// Parents before children, inactive objects included. m_awoken is set before the call, so a nested
// pass over the same component cannot wake it twice. Indices are used because Awake may add
// components or children, which would invalidate iterators.
void Scene::AwakeTree(GameObject& object) {
  for (size_t i = 0; i < object.m_components.size(); ++i) {
    Component* c = object.m_components[i].get();
    if (c->m_awoken) continue;
    c->m_awoken = true;
    c->Awake();
  }
  for (size_t i = 0; i < object.m_children.size(); ++i) AwakeTree(*object.m_children[i]);
}

// Stops at an inactive or doomed object and so skips everything below it. The state is read at
// this point because an Awake may have changed it.
void Scene::EnableTree(GameObject& object) {
  if (!object.m_activeInHierarchy || object.m_destroyPending) return;
  for (size_t i = 0; i < object.m_components.size(); ++i) {
    Component* c = object.m_components[i].get();
    if (c->m_awoken && c->IsLive()) c->CallEnable();
  }
  for (size_t i = 0; i < object.m_children.size(); ++i) EnableTree(*object.m_children[i]);
}

void Scene::AppendRoot(std::unique_ptr<GameObject> object) {
  object->m_parent = nullptr;
  m_roots.push_back(std::move(object));
  MarkListsDirty();
}

// Hands ownership to the caller; dropping the result frees the object with its subtree. Null when
// the object is not a root of this scene.
std::unique_ptr<GameObject> Scene::DetachRoot(GameObject* object) {
  auto it = std::find_if(m_roots.begin(), m_roots.end(),
                         [object](const auto& r) { return r.get() == object; });
  if (it == m_roots.end()) return nullptr;
  std::unique_ptr<GameObject> owned = std::move(*it);
  m_roots.erase(it);
  MarkListsDirty();
  return owned;
}

int Scene::IndexOfRoot(const GameObject* object) const {
  for (size_t i = 0; i < m_roots.size(); ++i)
    if (m_roots[i].get() == object) return static_cast<int>(i);
  return -1;
}

// ---- phases ---------------------------------------------------------------------------------

void Scene::RebuildListsIfDirty() {
  // During a phase the flag stays set, so the rebuild is put off to the next phase and not lost.
  if (!m_listsDirty || m_iterating > 0) return;
  m_listsDirty = false;
  m_startList.clear();
  m_fixedList.clear();
  m_updateList.clear();
  m_lateList.clear();
  for (const auto& root : m_roots) Collect(*root);
}

// Visits an object before its children, which gives the lists their hierarchy order. A component
// not yet started goes into the start list and its phase lists alike, so it can start and update
// in the same frame.
void Scene::Collect(GameObject& object) {
  if (!object.m_activeInHierarchy || object.m_destroyPending) return;
  for (const auto& owned : object.m_components) {
    Component* c = owned.get();
    if (!c->m_enabled || c->m_destroyPending) continue;
    if (!c->m_started) m_startList.push_back(c);
    if (c->m_phases & kPhaseFixedUpdate) m_fixedList.push_back(c);
    if (c->m_phases & kPhaseUpdate) m_updateList.push_back(c);
    if (c->m_phases & kPhaseLateUpdate) m_lateList.push_back(c);
  }
  for (const auto& child : object.m_children) Collect(*child);
}

void Scene::RunStarts() {
  if (m_startList.empty()) return;
  ++m_iterating;
  for (size_t i = 0; i < m_startList.size(); ++i) {
    Component* c = m_startList[i];
    if (c->m_started || !c->IsLive()) continue;
    // Set before the call, so that a Start which leads back here does not run twice.
    c->m_started = true;
    c->Start();
  }
  --m_iterating;
  // Whatever did not start here (disabled meanwhile) comes back with the next rebuild.
  m_startList.clear();
}

// Tests each entry again just before its call, since an earlier callback may have disabled or
// destroyed it. The m_started test matters for LateUpdate, which runs no Starts: a component added
// during Update may already be in the late list, and waits.
template <void (Component::*Phase)(float)>
void Scene::RunPhase(std::vector<Component*>& list, float dt) {
  ++m_iterating;
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (c->m_started && c->IsLive()) (c->*Phase)(dt);
  }
  --m_iterating;
}

void Scene::FixedUpdate(float fixedDeltaTime) {
  RebuildListsIfDirty();
  RunStarts();
  RunPhase<&Component::FixedUpdate>(m_fixedList, fixedDeltaTime);
}

void Scene::Update(float deltaTime) {
  RebuildListsIfDirty();
  RunStarts();
  RunPhase<&Component::Update>(m_updateList, deltaTime);
}

void Scene::LateUpdate(float deltaTime) {
  RebuildListsIfDirty();
  RunPhase<&Component::LateUpdate>(m_lateList, deltaTime);
}

// ---- destroy --------------------------------------------------------------------------------

void Scene::Destroy(GameObject* object) {
  if (!object || object->m_destroyPending || !object->m_scene) return;
  Scene* owner = object->m_scene;
  if (owner->m_tearingDown) return;
  struct Marker {
    static void Mark(GameObject& o) {
      o.m_destroyPending = true;
      for (auto& child : o.m_children) Mark(*child);
    }
  };
  // The whole subtree is marked but only its top is queued. Destroying a child and then its parent
  // queues both; ProcessDestroyed sorts that out.
  Marker::Mark(*object);
  owner->m_pendingObjects.push_back(object);
  owner->MarkListsDirty();
}

void Scene::Destroy(Component* component) {
  if (!component || component->m_destroyPending || component->m_destroyed) return;
  GameObject* object = component->m_gameObject;
  // A component whose object is already doomed is not queued, as it goes with the object.
  if (!object || object->m_destroyPending || !object->m_scene) return;
  Scene* owner = object->m_scene;
  if (owner->m_tearingDown) return;
  component->m_destroyPending = true;
  owner->m_pendingComponents.push_back(component);
  owner->MarkListsDirty();
}

bool Scene::HasPendingAncestor(const GameObject& object) {
  for (const GameObject* p = object.m_parent; p; p = p->m_parent)
    if (p->m_destroyPending) return true;
  return false;
}

// Safe to reach twice: m_destroyed is set before OnDestroy, so a second teardown or a Destroy call
// from the callback does nothing. A component that never had Awake gets no OnDestroy.
void Scene::TeardownComponent(Component& component) {
  if (component.m_destroyed) return;
  component.CallDisable();
  component.m_destroyed = true;
  if (component.m_awoken) component.OnDestroy();
}

// Runs callbacks only and frees nothing, so the objects stay reachable throughout.
void Scene::TeardownTree(GameObject& object) {
  for (size_t i = 0; i < object.m_children.size(); ++i) TeardownTree(*object.m_children[i]);
  for (size_t i = 0; i < object.m_components.size(); ++i)
    TeardownComponent(*object.m_components[i]);
}

void Scene::ProcessDestroyed() {
  if (m_iterating > 0) {
    Log::EngineError("Scene '{}': ProcessDestroyed called during an update phase", m_name);
    return;
  }
  for (int round = 0; round < kMaxDestroyRounds && HasPendingDestroy(); ++round) {
    // Components first, while every object they may touch is still alive.
    m_componentBatch.swap(m_pendingComponents);
    // The swap left m_pendingComponents free to take requests from these callbacks, which wait for
    // the next round. Swapping also lets both vectors keep their storage.
    for (Component* c : m_componentBatch) {
      GameObject* owner = c->m_gameObject;
      if (owner->m_destroyPending) continue;  // goes with its object below
      TeardownComponent(*c);
      auto& list = owner->m_components;
      auto it = std::find_if(list.begin(), list.end(),
                             [c](const auto& owned) { return owned.get() == c; });
      if (it != list.end()) list.erase(it);
    }
    m_componentBatch.clear();

    m_objectBatch.swap(m_pendingObjects);
    // A subtree goes with its topmost destroyed object.
    m_objectBatch.erase(std::remove_if(m_objectBatch.begin(), m_objectBatch.end(),
                                       [](GameObject* o) { return HasPendingAncestor(*o); }),
                        m_objectBatch.end());
    // All callbacks of the batch run before the first object is freed, so one doomed tree may
    // still look at another.
    for (GameObject* o : m_objectBatch) TeardownTree(*o);
    for (GameObject* o : m_objectBatch) {
      Scene* scene = o->m_scene;
      // `owned` ends with each pass of the loop, and that frees the object and everything below
      // it.
      std::unique_ptr<GameObject> owned =
          o->m_parent ? o->m_parent->DetachChild(o) : scene->DetachRoot(o);
      scene->MarkListsDirty();
    }
    m_objectBatch.clear();
    // The phase lists may still point at components just freed, so they must be rebuilt before the
    // next phase.
    MarkListsDirty();
  }
  if (HasPendingDestroy())
    Log::EngineError("Scene '{}': destroy callbacks keep destroying; rest left for next frame",
                     m_name);
}

}  // namespace engine
