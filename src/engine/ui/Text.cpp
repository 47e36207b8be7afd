/*
 * Stores a text's font size, refusing zero and negatives without touching the old one.
 */
#include "engine/ui/Text.h"

namespace engine {

bool Text::SetFontSize(int size) {
  if (size <= 0) return false;
  m_fontSize = size;
  return true;
}

}  // namespace engine
