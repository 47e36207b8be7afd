/*
 * Halts the children from a given index on; Node::Halt calls OnHalt just for running ones.
 */
#include "engine/bt/Composite.h"

namespace engine::bt {

void Composite::HaltChildren(size_t first) {
  for (size_t i = first; i < m_children.size(); ++i) m_children[i]->Halt();
}

}  // namespace engine::bt
