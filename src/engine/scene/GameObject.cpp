/*
 * Keeps the object tree's ownership links and carries activity changes down to component
 * callbacks. SetActive changes an object's own flag; PropagateActive combines it with the parent's
 * state and goes further down only where the combined result changes. Attaching a component or
 * changing the own flag also marks the scene's lists dirty, while AppendChild and DetachChild only
 * relink ownership and leave the scene pointer to SetSceneRecursive.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/scene/Scene.h"

namespace engine {

// Builds the path from the leaf up by prepending: "Pos12", then "Area0/Pos12", then
// "Map/Area0/Pos12".
std::string GameObject::Path() const {
  std::string path = m_name;
  for (const GameObject* p = m_parent; p; p = p->m_parent) path = p->m_name + "/" + path;
  return path;
}
namespace {
uint64_t g_nextInstanceId = 1;
}  // namespace

GameObject::GameObject(Scene* scene, std::string name)
    : m_name(std::move(name)),
      m_transform(this),
      m_scene(scene),
      m_instanceId(g_nextInstanceId++) {}

// Children go first, then components: nothing calls back into the dying object by then.
GameObject::~GameObject() {
  m_children.clear();
  m_components.clear();
}

GameObject* GameObject::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(m_children.size())) return nullptr;
  return m_children[static_cast<size_t>(index)].get();
}

Component* GameObject::GetComponentAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_components.size())) return nullptr;
  return m_components[static_cast<size_t>(index)].get();
}

void GameObject::SetActive(bool active) {
  if (m_activeSelf == active) return;
  m_activeSelf = active;
  // A root counts as standing under an active parent. Activating a child of an inactive parent
  // gives true && false, so no callback runs until the parent is activated.
  PropagateActive(m_parent ? m_parent->m_activeInHierarchy : true);
  MarkSceneDirty();
}

void GameObject::PropagateActive(bool parentActive) {
  const bool now = m_activeSelf && parentActive;
  if (now == m_activeInHierarchy) return;
  // Stored before the callbacks run, so they already see the new state.
  m_activeInHierarchy = now;
  // Index loops: callbacks may add components or children while we walk.
  for (size_t i = 0; i < m_components.size(); ++i) {
    Component* c = m_components[i].get();
    // Components that were attached but not yet awoken are skipped, so OnEnable cannot come before
    // Awake.
    if (!c->m_awoken) continue;
    if (now) {
      if (c->IsLive()) c->CallEnable();
    } else {
      c->CallDisable();
    }
  }
  // Passes the member, not `now`, because a callback above may have switched this object again.
  for (size_t i = 0; i < m_children.size(); ++i)
    m_children[i]->PropagateActive(m_activeInHierarchy);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component, uint8_t phases,
                                       uint16_t typeIndex) {
  Component* raw = component.get();
  raw->m_gameObject = this;
  raw->m_phases = phases;
  raw->m_typeIndex =
      typeIndex != ComponentTypeIndex::kNone ? typeIndex : ComponentTypeIndex::Of(typeid(*raw));
  m_components.push_back(std::move(component));
  MarkSceneDirty();
  return raw;
}

void GameObject::AddComponentLive(std::unique_ptr<Component> component, uint8_t phases,
                                  uint16_t typeIndex) {
  Component* c = AttachComponent(std::move(component), phases, typeIndex);
  // Set first, so that a SetActive made inside Awake does not skip this component.
  c->m_awoken = true;
  c->Awake();
  if (c->IsLive()) c->CallEnable();
}

void GameObject::AppendChild(std::unique_ptr<GameObject> child) {
  child->m_parent = this;
  m_children.push_back(std::move(child));
}

std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
  auto it = std::find_if(m_children.begin(), m_children.end(),
                         [child](const auto& c) { return c.get() == child; });
  if (it == m_children.end()) return nullptr;
  // Ownership moves out before the erase, which would otherwise delete the child.
  std::unique_ptr<GameObject> owned = std::move(*it);
  m_children.erase(it);
  owned->m_parent = nullptr;
  return owned;
}

int GameObject::IndexOfChild(const GameObject* child) const {
  for (size_t i = 0; i < m_children.size(); ++i)
    if (m_children[i].get() == child) return static_cast<int>(i);
  return -1;
}

void GameObject::SetSceneRecursive(Scene* scene) {
  m_scene = scene;
  for (auto& child : m_children) child->SetSceneRecursive(scene);
}

void GameObject::MarkSceneDirty() const {
  if (m_scene) m_scene->MarkListsDirty();
}

}  // namespace engine
