#pragma once

#include "engine/bt/Node.h"

namespace engine::bt {

// A node with exactly one child (owned by the tree) whose answer it changes.
class Decorator : public Node {
 public:
  Node* child() const { return m_child; }
  void SetChild(Node* child) { m_child = child; }

 protected:
  void OnHalt() override { m_child->Halt(); }

 private:
  Node* m_child = nullptr;
};

}  // namespace engine::bt
