#pragma once

#include <any>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {

class EntityGroup;
class EntityManager;

// The behaviour of an entity shown through the EntityManager: a component on the entity's root
// object. The manager drives it:
//   OnInit(userData)      once per logic instance, on its first show;
//   OnShow(userData)      each show (the object is active by then);
//   OnUpdate(elapse, realElapse)   every EntityManager::Update while shown;
//   OnHide(isShutdown, userData)   on hide; the object is deactivated right after;
//   OnRecycle()           after the hide, when the instance goes back to its group for reuse;
//   OnAttachTo / OnDetachFrom (on the child) and OnAttached / OnDetached (on the parent) when
//   entities are attached to one another.
// Overrides call the base versions first. User data is whatever the caller passed to
// ShowEntity / HideEntity (pass heap data as a std::shared_ptr; std::any_cast to a pointer type
// yields null when the type differs).
class EntityLogic : public Component {
 public:
  int Id() const { return m_id; }
  const std::string& Name() const { return gameObject()->name(); }
  const std::string& EntityAssetName() const { return m_assetName; }
  EntityGroup* Group() const { return m_group; }
  Transform* CachedTransform() const { return transform(); }
  // Between OnShow and OnHide.
  bool Available() const { return m_available; }
  // Shown and its object active. Setting it while available (de)activates the object.
  bool Visible() const { return m_available && m_visible; }
  void SetVisible(bool visible);

  virtual void OnInit(const std::any& userData);
  virtual void OnRecycle();
  virtual void OnShow(const std::any& userData);
  virtual void OnHide(bool isShutdown, const std::any& userData);
  virtual void OnAttached(EntityLogic* childEntity, Transform* parentTransform,
                          const std::any& userData);
  virtual void OnDetached(EntityLogic* childEntity, const std::any& userData);
  virtual void OnAttachTo(EntityLogic* parentEntity, Transform* parentTransform,
                          const std::any& userData);
  virtual void OnDetachFrom(EntityLogic* parentEntity, const std::any& userData);
  virtual void OnUpdate(float elapseSeconds, float realElapseSeconds);

 private:
  friend class EntityManager;
  friend class EntityGroup;

  int m_id = 0;
  std::string m_assetName;
  const std::type_info* m_logicType = nullptr;
  EntityGroup* m_group = nullptr;
  EntityLogic* m_parentEntity = nullptr;
  std::vector<EntityLogic*> m_childEntities;
  bool m_initialized = false;
  bool m_available = false;
  bool m_visible = false;
};

}  // namespace engine
