/*
 * Maps object addresses to reusable slots and back, with a generation per slot to tell stale
 * handles from current ones.
 */
#include "engine/script/LuaHandles.h"

namespace engine {

LuaHandles::Handle LuaHandles::Acquire(const void* object) {
  auto it = s_slotOf.find(object);
  if (it != s_slotOf.end()) return Handle{it->second, s_slots[it->second].generation};
  uint32_t slot;
  if (!s_free.empty()) {
    slot = s_free.back();
    s_free.pop_back();
  } else {
    slot = static_cast<uint32_t>(s_slots.size());
    s_slots.emplace_back();
  }
  s_slots[slot].object = object;
  s_slotOf.emplace(object, slot);
  return Handle{slot, s_slots[slot].generation};
}

void* LuaHandles::Resolve(Handle handle) {
  if (handle.slot >= s_slots.size()) return nullptr;
  const Slot& slot = s_slots[handle.slot];
  if (slot.generation != handle.generation) return nullptr;
  return const_cast<void*>(slot.object);
}

void LuaHandles::Release(const void* object) {
  auto it = s_slotOf.find(object);
  if (it == s_slotOf.end()) return;
  Slot& slot = s_slots[it->second];
  slot.object = nullptr;
  // Handles given out at generation 1 stop matching once this makes it 2, even after Acquire
  // reuses the slot.
  ++slot.generation;
  // The slot number is read before erase invalidates the iterator.
  s_free.push_back(it->second);
  s_slotOf.erase(it);
}

size_t LuaHandles::LiveCount() {
  return s_slotOf.size();
}

}  // namespace engine
