/*
 * Joins the known parts of an error into one line, such as "a.xml:12: node 'Main/Wait': unknown
 * port".
 */
#include "engine/bt/TreeLoadError.h"

namespace engine::bt {

std::string TreeLoadError::ToString() const {
  std::string text = file;
  if (line > 0) text += ":" + std::to_string(line);
  if (!node.empty()) text += ": node '" + node + "'";
  if (!attribute.empty()) text += ": attribute '" + attribute + "'";
  text += ": " + reason;
  return text;
}

}  // namespace engine::bt
