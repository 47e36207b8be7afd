#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// The identity of a live object for references: a slot of the process-wide table and the
// generation the slot had when the object took it. The slot's generation moves on when the
// object goes, so every handle issued for it stops matching; a slot is reused with a new
// generation (the salted-handle idea of navigation polygon references).
struct ObjectHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: no object
};

// The slot table. One thread: the frame loop creates and destroys every tracked object.
class ObjectSlots {
 public:
  static ObjectHandle Acquire();
  static void Release(ObjectHandle handle);
  static bool IsLive(ObjectHandle handle) {
    return handle.generation != 0 && s_generations[handle.index] == handle.generation;
  }
  // Slots in use (diagnostics and tests).
  static size_t LiveCount() { return s_generations.size() - s_free.size(); }

 private:
  static inline std::vector<uint32_t> s_generations;
  static inline std::vector<uint32_t> s_free;
};

// Base of everything an ObjectRef may point at: game objects, transforms, components, and the
// few plain objects that implement an interface scene objects keep references to. Copies are
// new objects with their own identity.
class Trackable {
 public:
  ObjectHandle trackHandle() const { return m_handle; }

 protected:
  Trackable() : m_handle(ObjectSlots::Acquire()) {}
  Trackable(const Trackable&) : Trackable() {}
  Trackable& operator=(const Trackable&) { return *this; }
  ~Trackable() { ObjectSlots::Release(m_handle); }

 private:
  ObjectHandle m_handle;
};

}  // namespace engine
