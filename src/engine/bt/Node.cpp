/*
 * Stores each tick's answer, by which Halt decides whether OnHalt has to run.
 */
#include "engine/bt/Node.h"

namespace engine::bt {

TaskStatus Node::Tick() {
  m_status = Execute();
  return m_status;
}

void Node::Halt() {
  if (m_status == TaskStatus::Running) OnHalt();
  m_status = TaskStatus::Inactive;
}

}  // namespace engine::bt
