#pragma once

#include <string>
#include <typeinfo>
#include <vector>

namespace engine {

class EntityLogic;
class GameObject;
class Transform;

// A named set of entities with a root object in the entity scene and a pool of hidden
// instances kept for reuse.
//
// Pool policy (kept simple): a hidden entity's object is parked, inactive, under the group
// root, and the next show of the same asset with the same logic type reuses it (its logic
// keeps its state and gets no second OnInit). At most `instanceCapacity` instances stay
// parked: parking one more destroys the longest-parked. Every `instanceAutoReleaseInterval`
// seconds of real time, instances parked for at least `instanceExpireTime` seconds are
// destroyed.
class EntityGroup {
 public:
  EntityGroup(const EntityGroup&) = delete;
  EntityGroup& operator=(const EntityGroup&) = delete;

  const std::string& Name() const { return m_name; }
  float InstanceAutoReleaseInterval() const { return m_autoReleaseInterval; }
  void SetInstanceAutoReleaseInterval(float seconds) { m_autoReleaseInterval = seconds; }
  int InstanceCapacity() const { return m_capacity; }
  void SetInstanceCapacity(int capacity);
  float InstanceExpireTime() const { return m_expireTime; }
  void SetInstanceExpireTime(float seconds) { m_expireTime = seconds; }
  int Priority() const { return m_priority; }
  Transform* Root() const;

  // Shown entities of the group, in show order.
  int EntityCount() const { return static_cast<int>(m_entities.size()); }
  bool HasEntity(int entityId) const;
  void GetAllEntities(std::vector<EntityLogic*>& out) const;
  // Hidden instances waiting for reuse.
  int ParkedInstanceCount() const { return static_cast<int>(m_parked.size()); }

 private:
  friend class EntityManager;

  struct Parked {
    EntityLogic* logic;
    float parkedAt;
  };

  EntityGroup(std::string name, float autoReleaseInterval, int capacity, float expireTime,
              int priority, GameObject* root);

  void Add(EntityLogic* logic) { m_entities.push_back(logic); }
  void Remove(EntityLogic* logic);
  // A parked instance of that asset and logic type, taken out of the pool; null when none.
  EntityLogic* TakeParked(const std::string& assetName, const std::type_info& logicType);
  void Park(EntityLogic* logic, float now);
  void Tick(float realElapse, float now);
  void TrimTo(int count);
  void DestroyAllParked();

  std::string m_name;
  float m_autoReleaseInterval;
  int m_capacity;
  float m_expireTime;
  int m_priority;
  GameObject* m_root;
  float m_releaseTimer = 0.0f;
  std::vector<EntityLogic*> m_entities;
  std::vector<Parked> m_parked;  // oldest first
};

}  // namespace engine
