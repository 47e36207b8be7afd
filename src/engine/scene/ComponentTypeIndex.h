#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Component;

// Small dense numbers for the dynamic types of attached components. Each component gets the
// number of its type when it is attached; "is this component a T" is then one read of T's table,
// filled the first time a component of that type is asked about (one dynamic_cast per pair of
// types over the run), instead of a dynamic_cast per component per lookup, which compares type
// names.
class ComponentTypeIndex {
 public:
  // Types past this many share kNone, and lookups of them fall back to dynamic_cast.
  static constexpr uint16_t kCapacity = 512;
  static constexpr uint16_t kNone = kCapacity;

  // The number of a dynamic type; the same for every call with the same type. Thread-safe.
  static uint16_t Of(const std::type_info& type);
  template <typename T>
  static uint16_t Of() {
    static const uint16_t index = Of(typeid(T));
    return index;
  }
};

namespace detail {

// What T's table knows about one component type.
enum ComponentIsA : uint8_t {
  kIsAUnknown = 0,
  kIsANo,
  kIsAStatic,   // a T, reached with static_cast (a T derived from Component, non-virtually)
  kIsADynamic,  // a T, reached with dynamic_cast only (cross casts, virtual or ambiguous bases)
};

template <typename T>
struct ComponentIsATable {
  // Relaxed atomics: two threads that learn the same entry write the same value.
  static inline std::atomic<uint8_t> entries[ComponentTypeIndex::kCapacity] = {};
};

template <typename T>
constexpr bool kStaticFromComponent = requires(Component* c) {
  static_cast<T*>(c);
};

template <typename T>
uint8_t LearnIsA(Component* c, std::atomic<uint8_t>& entry) {
  T* viaDynamic = dynamic_cast<T*>(c);
  uint8_t state = kIsANo;
  if (viaDynamic) {
    state = kIsADynamic;
    if constexpr (kStaticFromComponent<T>)
      if (static_cast<T*>(c) == viaDynamic) state = kIsAStatic;
  }
  entry.store(state, std::memory_order_relaxed);
  return state;
}

}  // namespace detail

}  // namespace engine
