#pragma once

#include <string>

namespace engine::bt {

// Why a tree file could not be loaded: the file, the line, the node's path from its tree
// ("MainTree/Sequence/MoveToTarget"), the attribute, and the reason. Empty parts are left out.
struct TreeLoadError {
  std::string file;
  int line = 0;
  std::string node;
  std::string attribute;
  std::string reason;

  bool empty() const { return reason.empty(); }
  // "<file>:<line>: node '<path>': attribute '<attribute>': <reason>"
  std::string ToString() const;
};

}  // namespace engine::bt
