#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

// The table that tells scripts whether a C++ object they hold is still alive. A script never
// holds a raw pointer: its userdata holds a handle (slot + generation) into this table, and
// every use resolves the handle first. Releasing an object (from its destructor, see
// LuaLifetime) bumps the slot's generation, so every userdata of it, in every Lua state, stops
// resolving and a script that still uses it gets a Lua error instead of touching freed memory.
// Main thread only.
class LuaHandles {
 public:
  struct Handle {
    uint32_t slot = 0;
    uint32_t generation = 0;
  };

  // The handle of `object`, allocating a slot on first use.
  static Handle Acquire(const void* object);
  // The object behind `handle`, or null when it has been released.
  static void* Resolve(Handle handle);
  // Invalidates every handle of `object`. Unknown objects are ignored (never pushed).
  static void Release(const void* object);
  // Objects that hold a slot.
  static size_t LiveCount();

 private:
  struct Slot {
    const void* object = nullptr;
    uint32_t generation = 1;
  };
  static inline std::vector<Slot> s_slots;
  static inline std::vector<uint32_t> s_free;
  static inline std::unordered_map<const void*, uint32_t> s_slotOf;
};

}  // namespace engine
