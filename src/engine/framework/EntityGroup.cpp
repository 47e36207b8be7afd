/*
 * Keeps a group's shown entities and its pool of parked ones, both as plain pointers.
 * EntityManager drives it: a hide removes the entity from the shown list and parks it with a
 * timestamp, and a later show first looks for a match in the pool. Capacity and age then decide
 * which parked objects are destroyed.
 */
#include "engine/framework/EntityGroup.h"

#include <algorithm>

#include "engine/framework/EntityLogic.h"
#include "engine/scene/Scene.h"

namespace engine {

EntityGroup::EntityGroup(std::string name, float autoReleaseInterval, int capacity,
                         float expireTime, int priority, GameObject* root)
    : m_name(std::move(name)),
      m_autoReleaseInterval(autoReleaseInterval),
      m_capacity(capacity),
      m_expireTime(expireTime),
      m_priority(priority),
      m_root(root) {}

Transform* EntityGroup::Root() const {
  return m_root->transform();
}

void EntityGroup::SetInstanceCapacity(int capacity) {
  m_capacity = capacity;
  TrimTo(capacity);
}

bool EntityGroup::HasEntity(int entityId) const {
  return std::any_of(m_entities.begin(), m_entities.end(),
                     [entityId](const EntityLogic* l) { return l->Id() == entityId; });
}

void EntityGroup::GetAllEntities(std::vector<EntityLogic*>& out) const {
  out.insert(out.end(), m_entities.begin(), m_entities.end());
}

void EntityGroup::Remove(EntityLogic* logic) {
  auto it = std::find(m_entities.begin(), m_entities.end(), logic);
  if (it != m_entities.end()) m_entities.erase(it);
}

EntityLogic* EntityGroup::TakeParked(const std::string& assetName,
                                     const std::type_info& logicType) {
  // Scans from the front, so of several matches the longest-parked is reused.
  for (auto it = m_parked.begin(); it != m_parked.end(); ++it) {
    EntityLogic* logic = it->logic;
    if (logic->m_assetName == assetName && *logic->m_logicType == logicType) {
      m_parked.erase(it);
      return logic;
    }
  }
  return nullptr;
}

void EntityGroup::Park(EntityLogic* logic, float now) {
  m_parked.push_back(Parked{logic, now});
  TrimTo(m_capacity);
}

void EntityGroup::TrimTo(int count) {
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge limit.
  const size_t keep = count > 0 ? static_cast<size_t>(count) : 0;
  while (m_parked.size() > keep) {
    Scene::Destroy(m_parked.front().logic->gameObject());
    m_parked.erase(m_parked.begin());
  }
}

void EntityGroup::Tick(float realElapse, float now) {
  // The timer stands still while the pool is empty.
  if (m_parked.empty()) return;
  m_releaseTimer += realElapse;
  if (m_releaseTimer < m_autoReleaseInterval) return;
  m_releaseTimer = 0.0f;
  // With an expire time of 60, an instance parked at 10 survives a sweep at 65 (age 55) and goes
  // at the first sweep from 70 on.
  auto expired = [this, now](const Parked& p) { return now - p.parkedAt >= m_expireTime; };
  for (const Parked& p : m_parked)
    if (expired(p)) Scene::Destroy(p.logic->gameObject());
  m_parked.erase(std::remove_if(m_parked.begin(), m_parked.end(), expired), m_parked.end());
}

void EntityGroup::DestroyAllParked() {
  TrimTo(0);
}

}  // namespace engine
