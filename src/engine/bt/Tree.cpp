#include "engine/bt/Tree.h"

namespace engine::bt {

TaskStatus Tree::Tick(float deltaTime) {
  if (!m_awoken) {
    m_awoken = true;
    for (Task* task : m_tasks) task->Awake();
  }
  m_context.deltaTime = deltaTime;
  return m_root->Tick();
}

void Tree::Halt() {
  m_root->Halt();
}

}  // namespace engine::bt
