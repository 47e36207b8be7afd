/*
 * Runs the life of entities from request to reuse. A show is only queued under its id; the next
 * Update loads the prefab, takes a parked instance or builds one, registers it and reports the
 * result as an event. A hide cancels a queued request, or takes a shown entity and its attached
 * children out of the lists and hands each to its group's pool. Callbacks may call back into the
 * manager at these points, so the lists are changed before callbacks run, and a list being walked
 * gets holes instead of erasures.
 */
#include "engine/framework/EntityManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/PrioritySort.h"
#include "engine/core/Time.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/ShowEntityFailureEventArgs.h"
#include "engine/framework/ShowEntitySuccessEventArgs.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"

namespace engine {

EntityManager::EntityManager(EventPool& events, Scene& scene, const ComponentRegistry& registry)
    : m_events(events), m_scene(scene), m_registry(registry), m_prefabs(registry, "a prefab") {
  m_instancesRoot = m_scene.CreateGameObject("Entity Instances");
}

EntityManager::~EntityManager() {
  Shutdown();
}

// ---- groups ---------------------------------------------------------------------------------

bool EntityManager::AddEntityGroup(const std::string& name, float instanceAutoReleaseInterval,
                                   int instanceCapacity, float instanceExpireTime, int priority) {
  // Names must be unique because requests carry the group's name and the lookup returns the first
  // match.
  if (name.empty() || HasEntityGroup(name)) {
    Log::EngineError("AddEntityGroup: group name '{}' is empty or already used", name);
    return false;
  }
  // Shutdown clears this root, so a group added afterwards needs a new one.
  if (!m_instancesRoot) m_instancesRoot = m_scene.CreateGameObject("Entity Instances");
  GameObject* root =
      m_scene.CreateGameObject("Entity Group - " + name, m_instancesRoot->transform());
  // EntityGroup's constructor is private and open to this class as a friend; std::make_unique
  // could not call it.
  m_groups.push_back(std::unique_ptr<EntityGroup>(new EntityGroup(
      name, instanceAutoReleaseInterval, instanceCapacity, instanceExpireTime, priority, root)));
  return true;
}

bool EntityManager::HasEntityGroup(const std::string& name) const {
  return GetEntityGroup(name) != nullptr;
}

EntityGroup* EntityManager::GetEntityGroup(const std::string& name) const {
  for (const auto& g : m_groups)
    if (g->Name() == name) return g.get();
  return nullptr;
}

// ---- show -----------------------------------------------------------------------------------

void EntityManager::QueueShow(int entityId, const std::string& assetName,
                              const std::string& groupName, int priority, std::any userData,
                              const std::type_info* logicType, AttachFn attach) {
  // Taken at the request, so the duration reported on success includes the wait in the queue.
  const float requestedAt = Time::realtimeSinceStartup();
  const char* refusal = m_entities.count(entityId)     ? "is already shown"
                        : m_loadingIds.count(entityId) ? "is already loading"
                                                       : nullptr;
  if (refusal || !HasEntityGroup(groupName)) {
    // A refused show never enters the queue; this temporary request only carries its details into
    // the failure event.
    const PendingShow request{entityId,  assetName, groupName,  priority, std::move(userData),
                              logicType, attach,    requestedAt};
    FireFailure(request, refusal ? "entity id " + std::to_string(entityId) + " " + refusal
                                 : "entity group '" + groupName + "' does not exist");
    return;
  }
  // Reserves the id at once, so a second show of it is refused before the first completes.
  m_loadingIds.insert(entityId);
  PendingShow& slot = TakePendingSlot();
  slot.entityId = entityId;
  slot.assetName.assign(assetName);
  slot.groupName.assign(groupName);
  slot.priority = priority;
  slot.userData = std::move(userData);
  slot.logicType = logicType;
  slot.attach = attach;
  slot.requestedAt = requestedAt;
  // Slots are reused, and this one may still be marked from an earlier cancelled request.
  slot.cancelled = false;
}

// Only the first m_pendingCount slots are live; those behind them are kept for reuse. With 3 slots
// and a count of 1, this returns slot 1 and the count becomes 2; with a count of 3 it appends a
// slot first. The reference holds only until the vector next grows.
EntityManager::PendingShow& EntityManager::TakePendingSlot() {
  if (m_pendingCount == m_pending.size())
    m_pending.push_back(PendingShow{0, {}, {}, 0, {}, nullptr, nullptr, 0.0f});
  return m_pending[m_pendingCount++];
}

void EntityManager::CompleteShow(PendingShow& request) {
  // From here the id no longer counts as loading: a failure leaves it free to request again, and a
  // hide from inside OnInit or OnShow looks for it in m_entities instead.
  m_loadingIds.erase(request.entityId);
  // Not null: QueueShow checked the name, and groups are dropped only in Shutdown, which drops the
  // queued requests too.
  EntityGroup* group = GetEntityGroup(request.groupName);
  std::string error;
  // Loaded before the pool is searched, so a failed load cannot take an instance out of it and
  // lose it.
  const Prefab* prefab = m_prefabs.Load(request.assetName, error);
  if (!prefab) {
    FireFailure(request, error);
    return;
  }

  EntityLogic* logic = group->TakeParked(request.assetName, *request.logicType);
  if (!logic) {
    GameObject* object = m_scene.Instantiate(*prefab, group->Root());
    if (!object) {
      FireFailure(request, "could not instantiate '" + request.assetName + "'");
      return;
    }
    logic = request.attach(*object);
    // TakeParked compares these two values later, so they are set once, when the instance is
    // built.
    logic->m_assetName = request.assetName;
    logic->m_logicType = request.logicType;
  }
  // A reused instance gets a new id with each show; it is registered before the callbacks so that
  // they can already find it by id.
  logic->m_id = request.entityId;
  logic->m_group = group;
  m_entities[request.entityId] = logic;
  m_shown.push_back(logic);
  group->Add(logic);

  // A parked instance has this flag set and goes straight to OnShow.
  if (!logic->m_initialized) {
    logic->m_initialized = true;
    logic->OnInit(request.userData);
  }
  logic->gameObject()->SetActive(true);
  // Set before OnShow so that SetVisible works inside it.
  logic->m_available = true;
  logic->m_visible = true;
  logic->OnShow(request.userData);

  // OnShow may have hidden it again; then there is nothing to report.
  auto it = m_entities.find(request.entityId);
  if (it == m_entities.end() || it->second != logic) return;
  auto* e = ShowEntitySuccessEventArgs::Create();
  e->entityLogic = logic;
  e->entityLogicType = request.logicType;
  e->entityId = request.entityId;
  e->duration = Time::realtimeSinceStartup() - request.requestedAt;
  // The request is finished with this data, so it is moved, not copied.
  e->userData = std::move(request.userData);
  m_events.Fire(this, e);
}

void EntityManager::FireFailure(const PendingShow& request, const std::string& error) {
  Log::EngineError("ShowEntity {} '{}' in group '{}' failed: {}", request.entityId,
                   request.assetName, request.groupName, error);
  auto* e = ShowEntityFailureEventArgs::Create();
  e->entityId = request.entityId;
  e->entityAssetName = request.assetName;
  e->entityGroupName = request.groupName;
  e->errorMessage = error;
  e->userData = request.userData;
  m_events.Fire(this, e);
}

// ---- hide -----------------------------------------------------------------------------------

void EntityManager::HideEntity(int entityId, std::any userData) {
  // A show still in the queue is only marked: no instance exists yet, so no OnHide runs, and the
  // id can be requested again at once.
  if (m_loadingIds.erase(entityId)) {
    // Both lists are searched because a completion or OnShow may hide an entity whose request
    // waits later in the batch being processed.
    for (auto [list, count] :
         {std::pair{&m_pending, m_pendingCount}, std::pair{&m_processing, m_processingCount}})
      for (size_t i = 0; i < count; ++i)
        if (PendingShow& p = (*list)[i]; p.entityId == entityId && !p.cancelled) p.cancelled = true;
    return;
  }
  auto it = m_entities.find(entityId);
  if (it == m_entities.end()) {
    Log::EngineError("HideEntity: no entity with id {}", entityId);
    return;
  }
  HideLogic(it->second, false, userData);
}

void EntityManager::HideEntity(EntityLogic* entity, std::any userData) {
  if (!entity) return;
  HideEntity(entity->Id(), std::move(userData));
}

void EntityManager::HideAllLoadedEntities() {
  // Hides the latest shown first and searches afresh each time, since one hide may remove several
  // children and leave null holes during an update. Queued shows are not touched, and a show
  // requested from OnHide only joins the queue, so the loop ends.
  while (!m_entities.empty()) {
    EntityLogic* last = nullptr;
    for (auto it = m_shown.rbegin(); it != m_shown.rend() && !last; ++it) last = *it;
    if (!last) break;
    HideLogic(last, false, {});
  }
}

void EntityManager::RemoveFromShown(EntityLogic* logic) {
  auto it = std::find(m_shown.begin(), m_shown.end(), logic);
  if (it == m_shown.end()) return;
  if (m_updating > 0) {
    *it = nullptr;  // the update loop is walking this list; compacted afterwards
    m_shownHasHoles = true;
  } else {
    m_shown.erase(it);
  }
}

void EntityManager::HideLogic(EntityLogic* logic, bool isShutdown, const std::any& userData) {
  // Each recursive call detaches the child from this entity, which shortens the list and ends the
  // loop. Children go before their parent, the last attached first.
  while (!logic->m_childEntities.empty())
    HideLogic(logic->m_childEntities.back(), isShutdown, userData);
  // Detaching moves the object back under its own group's root, where parked instances belong.
  if (logic->m_parentEntity) Detach(logic, userData);

  // Unregistered first, so that a hide from inside OnHide finds nothing to hide twice.
  m_entities.erase(logic->m_id);
  RemoveFromShown(logic);
  EntityGroup* group = logic->m_group;
  group->Remove(logic);

  logic->OnHide(isShutdown, userData);
  logic->m_available = false;
  logic->m_visible = false;
  logic->gameObject()->SetActive(false);
  logic->OnRecycle();
  // The logic must not be used after this: even Park may destroy it at once, when the capacity is
  // 0. The time given to Park is the same clock that Tick compares against.
  if (isShutdown)
    Scene::Destroy(logic->gameObject());
  else
    group->Park(logic, m_realTime);
}

// ---- attach ---------------------------------------------------------------------------------

bool EntityManager::AttachEntity(int childEntityId, int parentEntityId,
                                 const std::string& parentTransformPath, std::any userData) {
  EntityLogic* child = GetEntity(childEntityId);
  EntityLogic* parent = GetEntity(parentEntityId);
  if (!child || !parent || child == parent) {
    Log::EngineError("AttachEntity: cannot attach entity {} to entity {}", childEntityId,
                     parentEntityId);
    return false;
  }
  // Refuses a loop, which would keep HideLogic recursing. If 1 is above 2 and 2 above 3, attaching
  // 1 to 3 walks 3, 2, 1 and stops on the child.
  for (EntityLogic* p = parent; p; p = p->m_parentEntity) {
    if (p == child) {
      Log::EngineError("AttachEntity: entity {} is above entity {}", childEntityId, parentEntityId);
      return false;
    }
  }
  Transform* parentTransform = parent->transform();
  // Resolved before anything changes, so a wrong path leaves the child with its present parent.
  if (!parentTransformPath.empty()) parentTransform = parentTransform->Find(parentTransformPath);
  if (!parentTransform) {
    Log::EngineError("AttachEntity: entity {} has no transform '{}'", parentEntityId,
                     parentTransformPath);
    return false;
  }
  // Also done when the parent stays the same, so that the child is not listed twice.
  if (child->m_parentEntity) Detach(child, userData);
  child->m_parentEntity = parent;
  parent->m_childEntities.push_back(child);
  child->transform()->SetParent(parentTransform, true);
  child->OnAttachTo(parent, parentTransform, userData);
  parent->OnAttached(child, parentTransform, userData);
  return true;
}

bool EntityManager::DetachEntity(int childEntityId, std::any userData) {
  EntityLogic* child = GetEntity(childEntityId);
  if (!child || !child->m_parentEntity) {
    Log::EngineError("DetachEntity: entity {} is not attached", childEntityId);
    return false;
  }
  Detach(child, userData);
  return true;
}

// Needs a child that has a parent. Both links and the transform are changed before the callbacks,
// which therefore see the entities already apart.
void EntityManager::Detach(EntityLogic* child, const std::any& userData) {
  EntityLogic* parent = child->m_parentEntity;
  auto& siblings = parent->m_childEntities;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
  child->m_parentEntity = nullptr;
  child->transform()->SetParent(child->m_group->Root(), true);
  child->OnDetachFrom(parent, userData);
  parent->OnDetached(child, userData);
}

EntityLogic* EntityManager::GetParentEntity(int childEntityId) const {
  EntityLogic* child = GetEntity(childEntityId);
  return child ? child->m_parentEntity : nullptr;
}

// Returns a copy, so the caller may detach or hide children while walking it.
std::vector<EntityLogic*> EntityManager::GetChildEntities(int parentEntityId) const {
  EntityLogic* parent = GetEntity(parentEntityId);
  return parent ? parent->m_childEntities : std::vector<EntityLogic*>{};
}

// ---- queries --------------------------------------------------------------------------------

EntityLogic* EntityManager::GetEntity(int entityId) const {
  auto it = m_entities.find(entityId);
  return it == m_entities.end() ? nullptr : it->second;
}

bool EntityManager::HasEntity(int entityId) const {
  return m_entities.count(entityId) > 0;
}

bool EntityManager::IsLoadingEntity(int entityId) const {
  return m_loadingIds.count(entityId) > 0;
}

std::vector<EntityLogic*> EntityManager::GetAllLoadedEntities() const {
  std::vector<EntityLogic*> out;
  GetAllLoadedEntities(out);
  return out;
}

void EntityManager::GetAllLoadedEntities(std::vector<EntityLogic*>& out) const {
  // Appends in show order and skips the holes left by hides during an update.
  for (EntityLogic* l : m_shown)
    if (l) out.push_back(l);
}

// ---- frame ----------------------------------------------------------------------------------

void EntityManager::Update(float elapseSeconds, float realElapseSeconds) {
  m_realTime += realElapseSeconds;

  if (m_pendingCount > 0) {
    // Shows requested from inside these completions wait for the next frame.
    m_processing.swap(m_pending);
    // The processing count was 0, so new requests start filling from slot 0.
    std::swap(m_processingCount, m_pendingCount);
    // Only live slots are sorted, and requests of equal priority keep the order they were made in.
    StableSortByPriority(m_processing.begin(),
                         m_processing.begin() + static_cast<std::ptrdiff_t>(m_processingCount));
    // The mark is read when each slot is reached, so an earlier completion can still cancel a
    // later one.
    for (size_t i = 0; i < m_processingCount; ++i)
      if (!m_processing[i].cancelled) CompleteShow(m_processing[i]);
    // The slots stay for later shows; what they carried for the entity is let go now.
    for (size_t i = 0; i < m_processingCount; ++i) m_processing[i].userData.reset();
    m_processingCount = 0;
  }

  ++m_updating;
  // Entities completed above get their first OnUpdate in this same frame. One hidden by an earlier
  // OnUpdate is null by now and is skipped.
  for (size_t i = 0; i < m_shown.size(); ++i)
    if (EntityLogic* logic = m_shown[i]) logic->OnUpdate(elapseSeconds, realElapseSeconds);
  --m_updating;
  // The counter lets only the outermost walk compact the list; erasing during a nested one would
  // shift entries under the outer loop.
  if (m_updating == 0 && m_shownHasHoles) {
    m_shown.erase(std::remove(m_shown.begin(), m_shown.end(), nullptr), m_shown.end());
    m_shownHasHoles = false;
  }

  for (const auto& group : m_groups) group->Tick(realElapseSeconds, m_realTime);
}

// Can run twice, as it does when the destructor follows an explicit call: the second run finds
// empty lists and a null root. Queued shows are dropped without an event.
void EntityManager::Shutdown() {
  m_pending.clear();
  m_pendingCount = 0;
  m_processing.clear();
  m_processingCount = 0;
  m_loadingIds.clear();
  // Each hide removes its entity from the list, or leaves a null during an update, which the next
  // pass pops.
  while (!m_shown.empty()) {
    EntityLogic* last = m_shown.back();
    if (!last) {
      m_shown.pop_back();
      continue;
    }
    HideLogic(last, true, {});
  }
  m_entities.clear();
  // The pools go while their groups still exist, since the groups hold the only list of parked
  // instances.
  for (const auto& group : m_groups) group->DestroyAllParked();
  if (m_instancesRoot) Scene::Destroy(m_instancesRoot);
  m_instancesRoot = nullptr;
  m_groups.clear();
  m_prefabs.Clear();
}

}  // namespace engine
