#pragma once

#include <string>

#include "engine/bt/TaskStatus.h"
#include "engine/bt/TreeContext.h"

namespace engine::bt {

class PortBinder;

// Base of every node of a tree: leaf tasks, composites and decorators. A parent ticks its
// children with Tick and stops the running ones with Halt; neither allocates.
class Node {
 public:
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Runs the node once and remembers the answer.
  TaskStatus Tick();
  // Stops the node when it is running (a leaf gets OnEnd, a composite halts its running
  // children) and makes it Inactive. Harmless on a node that is not running.
  void Halt();

  TaskStatus status() const { return m_status; }
  bool IsRunning() const { return m_status == TaskStatus::Running; }
  // The registered type name ("Sequence", "MoveToTarget").
  const std::string& typeName() const { return m_typeName; }
  // The node's `name` attribute, else its type name.
  const std::string& name() const { return m_name.empty() ? m_typeName : m_name; }

  // Declares the node's ports (attributes); the loader binds them to the node's XML element.
  virtual void DeclarePorts(PortBinder& /*ports*/) {}

 protected:
  Node() = default;

  // One tick of the node's own rule.
  virtual TaskStatus Execute() = 0;
  // Called by Halt on a running node.
  virtual void OnHalt() {}

  const TreeContext& context() const { return *m_context; }

 private:
  friend class TreeLoader;

  const TreeContext* m_context = nullptr;
  std::string m_typeName;
  std::string m_name;
  TaskStatus m_status = TaskStatus::Inactive;
};

}  // namespace engine::bt
