#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bt/Blackboard.h"
#include "engine/bt/Node.h"
#include "engine/bt/Task.h"
#include "engine/bt/TreeContext.h"

namespace engine::bt {

// One loaded tree: its nodes, its tasks and its blackboard. Built by TreeLoader; ticked by the
// BehaviorTree component (or directly in tests). Ticking allocates nothing.
class Tree {
 public:
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // Ticks the root once with the frame's delta time. The first tick runs every task's OnAwake
  // first. A root that finishes starts anew on the next tick.
  TaskStatus Tick(float deltaTime);
  // Halts every running node (OnEnd on the running tasks); the next tick starts from the root.
  // Called from within a tick (a task stopping its own tree), it takes effect when the tick
  // returns, so the task in progress ends once.
  void Halt();
  TaskStatus status() const { return m_root->status(); }
  bool IsRunning() const { return m_root->IsRunning(); }

  Blackboard& blackboard() { return m_blackboard; }
  const Blackboard& blackboard() const { return m_blackboard; }
  GameObject* owner() const { return m_context.owner; }
  void SetOwner(GameObject* owner) { m_context.owner = owner; }

  Node* root() const { return m_root; }
  // The file it came from and the ID of the tree it runs.
  const std::string& source() const { return m_source; }
  const std::string& id() const { return m_id; }
  size_t nodeCount() const { return m_nodes.size(); }
  // The first node (in file order) named `name` (its name attribute, else its type) that is a
  // T; null when none.
  template <typename T = Node>
  T* Find(std::string_view name) const {
    for (const auto& node : m_nodes)
      if (node->name() == name)
        if (T* found = dynamic_cast<T*>(node.get())) return found;
    return nullptr;
  }

 private:
  friend class TreeLoader;
  Tree() { m_context.blackboard = &m_blackboard; }

  TreeContext m_context;
  Blackboard m_blackboard;
  std::vector<std::unique_ptr<Node>> m_nodes;
  std::vector<Task*> m_tasks;
  Node* m_root = nullptr;
  std::string m_source;
  std::string m_id;
  bool m_awoken = false;
  bool m_ticking = false;
  bool m_haltRequested = false;
};

}  // namespace engine::bt
