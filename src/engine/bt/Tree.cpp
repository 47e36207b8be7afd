/*
 * Ticks the tree from its root and holds back a halt requested meanwhile.
 */
#include "engine/bt/Tree.h"

namespace engine::bt {

TaskStatus Tree::Tick(float deltaTime) {
  if (!m_awoken) {
    m_awoken = true;
    for (Task* task : m_tasks) task->Awake();
  }
  m_context.deltaTime = deltaTime;
  m_ticking = true;
  m_root->Tick();
  m_ticking = false;
  if (m_haltRequested) {
    m_haltRequested = false;
    m_root->Halt();
  }
  // Read after any held-back halt, so the caller sees its effect.
  return m_root->status();
}

void Tree::Halt() {
  if (m_ticking) {
    m_haltRequested = true;
    return;
  }
  m_root->Halt();
}

}  // namespace engine::bt
