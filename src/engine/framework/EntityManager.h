#pragma once

#include <any>
#include <memory>
#include <memory_resource>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/framework/EntityGroup.h"
#include "engine/framework/EntityLogic.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/PrefabCache.h"

namespace engine {

class EventPool;
class Prefab;
class Scene;

// Shows and hides entities: prefab instances with an EntityLogic, in named groups, in one
// entity scene (the application passes a scene that outlives the manager, e.g. the scene
// manager's persistent scene; destroy the manager first).
//
// ShowEntity<TLogic> only queues the request. The next Update completes it, highest priority
// first: the prefab "<asset>" is loaded (asset paths resolve through Paths::ResolveAsset, with
// ".json" added when the name has no extension; loaded prefabs are cached), instantiated under
// the group's root object (or a parked instance of the same asset and logic type is reused),
// a new TLogic is attached (OnInit on its first show), the object is activated, OnShow runs and
// ShowEntitySuccessEventArgs is fired queued. Any fault (unknown group, an id already shown or
// loading, a missing or broken prefab) fires ShowEntityFailureEventArgs instead.
//
// HideEntity is immediate: attached child entities are hidden first, OnHide runs, the object is
// deactivated and parked in its group (see EntityGroup), then OnRecycle. Hiding an entity that
// is still loading cancels the show without any event.
//
// Attached entities: AttachEntity reparents the child's object under the parent entity's
// object (or the transform at parentTransformPath below it), keeping its world pose;
// DetachEntity puts it back under its group root.
class EntityManager {
 public:
  EntityManager(EventPool& events, Scene& scene,
                const ComponentRegistry& registry = ComponentRegistry::Default());
  ~EntityManager();
  EntityManager(const EntityManager&) = delete;
  EntityManager& operator=(const EntityManager&) = delete;

  // False (logged) when the name is taken.
  bool AddEntityGroup(const std::string& name, float instanceAutoReleaseInterval,
                      int instanceCapacity, float instanceExpireTime, int priority);
  bool HasEntityGroup(const std::string& name) const;
  EntityGroup* GetEntityGroup(const std::string& name) const;

  template <typename TLogic>
  void ShowEntity(int entityId, const std::string& entityAssetName,
                  const std::string& entityGroupName, int priority = 0, std::any userData = {});
  void HideEntity(int entityId, std::any userData = {});
  void HideEntity(EntityLogic* entity, std::any userData = {});
  void HideAllLoadedEntities();

  EntityLogic* GetEntity(int entityId) const;
  bool HasEntity(int entityId) const;
  bool IsLoadingEntity(int entityId) const;
  int EntityCount() const { return static_cast<int>(m_entities.size()); }
  // Shown entities in show order.
  std::vector<EntityLogic*> GetAllLoadedEntities() const;
  void GetAllLoadedEntities(std::vector<EntityLogic*>& out) const;

  // False (logged) when either is not shown, they are the same, or the attach would loop.
  bool AttachEntity(int childEntityId, int parentEntityId,
                    const std::string& parentTransformPath = {}, std::any userData = {});
  bool DetachEntity(int childEntityId, std::any userData = {});
  EntityLogic* GetParentEntity(int childEntityId) const;
  std::vector<EntityLogic*> GetChildEntities(int parentEntityId) const;

  // Completes queued shows, then OnUpdate of every shown entity, then the groups' release
  // timers. Once per frame.
  void Update(float elapseSeconds, float realElapseSeconds);
  // Hides everything (OnHide with isShutdown), drops queued shows and destroys parked
  // instances and group roots. Also run by the destructor.
  void Shutdown();

  Scene& EntityScene() const { return m_scene; }

 private:
  using AttachFn = EntityLogic* (*)(GameObject&);

  struct PendingShow {
    int entityId;
    std::string assetName;
    std::string groupName;
    int priority;
    std::any userData;
    const std::type_info* logicType;
    AttachFn attach;
    float requestedAt;
    bool cancelled = false;
  };

  template <typename TLogic>
  static EntityLogic* AttachLogic(GameObject& object) {
    return object.AddComponent<TLogic>();
  }

  void QueueShow(int entityId, const std::string& assetName, const std::string& groupName,
                 int priority, std::any userData, const std::type_info* logicType, AttachFn attach);
  // The next free slot of m_pending: slots are kept from frame to frame, so that the names
  // copied into them reuse their storage.
  PendingShow& TakePendingSlot();
  void CompleteShow(PendingShow& request);
  void HideLogic(EntityLogic* logic, bool isShutdown, const std::any& userData);
  void Detach(EntityLogic* child, const std::any& userData);
  void RemoveFromShown(EntityLogic* logic);
  void FireFailure(const PendingShow& request, const std::string& error);

  EventPool& m_events;
  Scene& m_scene;
  const ComponentRegistry& m_registry;
  GameObject* m_instancesRoot = nullptr;
  std::vector<std::unique_ptr<EntityGroup>> m_groups;
  // The id tables' nodes come from a pool of their own: a show after a hide reuses the node
  // the hide gave back instead of allocating one.
  std::pmr::unsynchronized_pool_resource m_idNodes;
  std::pmr::unordered_map<int, EntityLogic*> m_entities{&m_idNodes};
  std::vector<EntityLogic*> m_shown;  // show order; null holes while updating
  // Shows waiting for the next update: the first m_pendingCount slots (see TakePendingSlot).
  std::vector<PendingShow> m_pending;
  size_t m_pendingCount = 0;
  std::vector<PendingShow> m_processing;
  size_t m_processingCount = 0;
  std::pmr::unordered_set<int> m_loadingIds{&m_idNodes};
  PrefabCache m_prefabs;
  float m_realTime = 0.0f;
  int m_updating = 0;
  bool m_shownHasHoles = false;
};

template <typename TLogic>
void EntityManager::ShowEntity(int entityId, const std::string& entityAssetName,
                               const std::string& entityGroupName, int priority,
                               std::any userData) {
  static_assert(std::is_base_of_v<EntityLogic, TLogic>, "entity logics derive from EntityLogic");
  QueueShow(entityId, entityAssetName, entityGroupName, priority, std::move(userData),
            &typeid(TLogic), &AttachLogic<TLogic>);
}

}  // namespace engine
