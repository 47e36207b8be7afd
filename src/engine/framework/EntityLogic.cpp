/*
 * Holds the base behaviour of a shown entity: the visibility switch and the default callbacks, of
 * which only OnShow and OnHide do anything, keeping the visible flag in step.
 */
#include "engine/framework/EntityLogic.h"

#include "engine/core/Log.h"

namespace engine {

void EntityLogic::SetVisible(bool visible) {
  // EntityManager sets m_available just before OnShow and clears it just after OnHide, so this
  // call works inside both.
  if (!m_available) {
    Log::EngineWarning("Entity '{}' is not available; visibility unchanged", m_id);
    return;
  }
  m_visible = visible;
  gameObject()->SetActive(visible);
}

void EntityLogic::OnInit(const std::any& /*userData*/) {}
void EntityLogic::OnRecycle() {}
void EntityLogic::OnShow(const std::any& /*userData*/) {
  // An override that hides itself must do so after this base call, which would set the flag again.
  m_visible = true;
}
void EntityLogic::OnHide(bool /*isShutdown*/, const std::any& /*userData*/) {
  m_visible = false;
}
void EntityLogic::OnAttached(EntityLogic* /*childEntity*/, Transform* /*parentTransform*/,
                             const std::any& /*userData*/) {}
void EntityLogic::OnDetached(EntityLogic* /*childEntity*/, const std::any& /*userData*/) {}
void EntityLogic::OnAttachTo(EntityLogic* /*parentEntity*/, Transform* /*parentTransform*/,
                             const std::any& /*userData*/) {}
void EntityLogic::OnDetachFrom(EntityLogic* /*parentEntity*/, const std::any& /*userData*/) {}
void EntityLogic::OnUpdate(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}

}  // namespace engine
