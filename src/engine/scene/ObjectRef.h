#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <typeinfo>

#include "engine/scene/Trackable.h"

namespace engine {

// Logs (once per type) that a reference was set to an object that is not a Trackable.
void ReportUntrackedTarget(const char* typeName);

// A reference to a game object, transform, component (or other Trackable) that reads as null
// once its target is destroyed: from the moment the destroy takes effect (Scene::ProcessDestroyed
// at the end of the frame, or the owner going), never before. Reading costs one table compare;
// nothing is allocated. A pooled entity that is hidden and shown again is the same object, so its
// references stay good.
//
// Use it for every pointer from one object to another that can be destroyed first (fields and
// lists read from scene files, registry tables, staff and seats, holders of carried items).
// Raw pointers stay for what cannot outlive its holder: a component's own object and transform,
// children it owns, a borrow within one call.
//
// T may be an interface that scene objects implement; the implementing object must then be a
// Trackable (found with a cross cast when the reference is set).
template <typename T>
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(T* target) { Reset(target); }
  template <typename U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
      ObjectRef(const ObjectRef<U>& other)
      : ObjectRef(static_cast<T*>(other.get())) {}

  ObjectRef& operator=(T* target) {
    Reset(target);
    return *this;
  }
  ObjectRef& operator=(std::nullptr_t) {
    m_ptr = nullptr;
    m_handle = {};
    return *this;
  }

  // The target, or null when none was set or it has been destroyed.
  T* get() const { return m_ptr && ObjectSlots::IsLive(m_handle) ? m_ptr : nullptr; }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  // Set to something once, whatever became of it since (a destroyed target: true).
  bool WasSet() const { return m_ptr != nullptr; }

  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.get() == b.get(); }
  friend bool operator==(const ObjectRef& a, T* b) { return a.get() == b; }
  friend bool operator==(const ObjectRef& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  void Reset(T* target) {
    m_ptr = target;
    m_handle = {};
    if (!target) return;
    if constexpr (std::is_base_of_v<Trackable, T>) {
      m_handle = target->trackHandle();
    } else {
      static_assert(std::is_polymorphic_v<T>,
                    "ObjectRef<T>: T is a Trackable or an interface implemented by one");
      const auto* tracked = dynamic_cast<const Trackable*>(target);
      // An untracked implementor cannot be followed safely: the reference reads null.
      if (tracked)
        m_handle = tracked->trackHandle();
      else
        ReportUntrackedTarget(typeid(*target).name());
    }
  }

  T* m_ptr = nullptr;
  ObjectHandle m_handle;
};

// Drops the references whose targets are gone (lists read once and kept for the run).
template <typename List>
void EraseDestroyed(List& list) {
  std::erase_if(list, [](const auto& ref) { return ref.get() == nullptr; });
}

}  // namespace engine
