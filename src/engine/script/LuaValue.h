#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include "engine/scene/Trackable.h"

namespace engine {

// A bound C++ object as a plain value: the pointer, the type tag of its static class (see
// LuaBinding) and, for a Trackable (or an object whose dynamic type is one), the handle that
// tells whether it still lives. Polymorphic objects also carry their dynamic type, so a
// Component* that is a Button reaches scripts as a Button. Non-owning.
struct LuaObject {
  void* pointer = nullptr;
  const void* type = nullptr;
  ObjectHandle handle;  // generation 0: not tracked (lives long)
  const std::type_info* dynamicType = nullptr;
  void* dynamicPointer = nullptr;  // the object as its dynamic type

  template <typename T>
  static LuaObject Of(T* object);
  // A part of a tracked owner (an event field of a widget, say): it lives as long as the owner.
  template <typename T, typename Owner>
  static LuaObject PartOf(T* part, const Owner& owner);
  // An object valid only while `handle` lives (event arguments during their delivery).
  template <typename T>
  static LuaObject Borrowed(T* object, ObjectHandle handle);

  bool Tracked() const { return handle.generation != 0; }
  friend bool operator==(const LuaObject& a, const LuaObject& b) {
    return a.pointer == b.pointer && a.type == b.type;
  }
};

// A value crossing between C++ and a script: nil, boolean, integer, number, string or a bound
// object. Tables and functions stay on the Lua side (see LuaRef and LuaFunction).
using LuaValue = std::variant<std::monostate, bool, int64_t, double, std::string, LuaObject>;

// One tag per C++ type: the address of a static of a template instance.
template <typename T>
struct LuaTypeTag {
  static constexpr char id = 0;
  static const void* Get() { return &id; }
};

template <typename T>
LuaObject LuaObject::Of(T* object) {
  using U = std::remove_cv_t<T>;
  LuaObject o;
  if (object == nullptr) return o;
  U* plain = const_cast<U*>(object);
  o.pointer = static_cast<void*>(plain);
  o.type = LuaTypeTag<U>::Get();
  if constexpr (std::is_base_of_v<Trackable, U>) {
    o.handle = plain->trackHandle();
  } else if constexpr (std::is_polymorphic_v<U>) {
    if (const auto* tracked = dynamic_cast<const Trackable*>(plain))
      o.handle = tracked->trackHandle();
  }
  if constexpr (std::is_polymorphic_v<U>) {
    o.dynamicType = &typeid(*plain);
    o.dynamicPointer = dynamic_cast<void*>(plain);
  }
  return o;
}

template <typename T, typename Owner>
LuaObject LuaObject::PartOf(T* part, const Owner& owner) {
  LuaObject o;
  if (part == nullptr) return o;
  o.pointer = static_cast<void*>(const_cast<std::remove_cv_t<T>*>(part));
  o.type = LuaTypeTag<std::remove_cv_t<T>>::Get();
  o.handle = owner.trackHandle();
  return o;
}

template <typename T>
LuaObject LuaObject::Borrowed(T* object, ObjectHandle handle) {
  LuaObject o = Of(object);
  o.handle = handle;
  return o;
}

}  // namespace engine
