/*
 * Counts up from 0 before returning, so the first id is 1.
 */
#include "engine/render/RenderObjectId.h"

namespace engine {

int NextRenderObjectId() {
  static int s_last = 0;
  return ++s_last;
}

}  // namespace engine
