/*
 * Turns a node's ticks and halts into the task's start, update and end hooks.
 */
#include "engine/bt/Task.h"

#include "engine/scene/GameObject.h"

namespace engine::bt {

void Task::Awake() {
  if (m_awoken) return;
  m_awoken = true;
  OnAwake();
}

Transform* Task::transform() const {
  GameObject* owner = gameObject();
  return owner ? owner->transform() : nullptr;
}

TaskStatus Task::Execute() {
  // The status must still be the previous tick's here, or OnStart would be missed or repeated.
  if (!IsRunning()) OnStart();
  const TaskStatus result = OnUpdate();
  if (result != TaskStatus::Running) OnEnd();
  return result;
}

void Task::OnHalt() {
  OnEnd();
}

}  // namespace engine::bt
