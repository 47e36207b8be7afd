#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"

namespace engine {

Transform* Component::transform() const {
  return m_gameObject ? m_gameObject->transform() : nullptr;
}

bool Component::IsLive() const {
  return m_enabled && !m_destroyPending && m_gameObject && m_gameObject->m_activeInHierarchy &&
         !m_gameObject->m_destroyPending;
}

bool Component::isActiveAndEnabled() const {
  return m_enabled && m_gameObject && m_gameObject->m_activeInHierarchy;
}

bool Component::IsDestroyed() const {
  return m_destroyPending || m_destroyed || (m_gameObject && m_gameObject->m_destroyPending);
}

// The flag changes even before Awake, but hooks run only between Awake and OnDestroy. m_enabled
// must be stored before IsLive() reads it.
void Component::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  if (m_gameObject) m_gameObject->MarkSceneDirty();
  if (!m_awoken || m_destroyed) return;
  if (enabled) {
    if (IsLive()) CallEnable();
  } else {
    // Needs no IsLive() test, as CallDisable does nothing unless OnEnable ran.
    CallDisable();
  }
}

void Component::CallEnable() {
  if (m_enableCalled) return;
  // Set before the hook runs, so an OnEnable that disables its own component still gets the
  // matching OnDisable.
  m_enableCalled = true;
  OnEnable();
}

void Component::CallDisable() {
  if (!m_enableCalled) return;
  m_enableCalled = false;
  OnDisable();
}

}  // namespace engine
