#pragma once

#include <cstddef>
#include <vector>

#include "engine/bt/Node.h"

namespace engine::bt {

// A node with one or more children (owned by the tree, not by the node).
class Composite : public Node {
 public:
  size_t childCount() const { return m_children.size(); }
  Node* child(size_t index) const { return m_children[index]; }
  void AddChild(Node* child) { m_children.push_back(child); }

 protected:
  // Halts every running child from `first` on.
  void HaltChildren(size_t first = 0);
  void OnHalt() override { HaltChildren(); }

 private:
  std::vector<Node*> m_children;
};

}  // namespace engine::bt
