/*
 * Hands out and takes back the table slots behind tracked objects' handles, and logs an untracked
 * reference target once per type name.
 */
#include "engine/scene/Trackable.h"

#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/ObjectRef.h"

namespace engine {

ObjectHandle ObjectSlots::Acquire() {
  if (!s_free.empty()) {
    const uint32_t index = s_free.back();
    s_free.pop_back();
    return {index, s_generations[index]};
  }
  s_generations.push_back(1);
  return {static_cast<uint32_t>(s_generations.size() - 1), 1};
}

void ObjectSlots::Release(ObjectHandle handle) {
  if (!IsLive(handle)) return;
  // Slot 3 at generation 1 moves to 2 here, so a second Release of {3, 1} returns above and the
  // index is not queued twice.
  uint32_t& generation = s_generations[handle.index];
  // Generation 0 means "no object": skip it when the counter wraps.
  if (++generation == 0) generation = 1;
  s_free.push_back(handle.index);
}

void ReportUntrackedTarget(const char* typeName) {
  static std::set<std::string> reported;
  if (reported.insert(typeName).second)
    Log::Error("ObjectRef: a {} is not a Trackable; references to it read as null", typeName);
}

}  // namespace engine
