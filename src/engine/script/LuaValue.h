#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace engine {

// A bound C++ object as a plain value: the pointer and the type tag of its registered class
// (see LuaBinding). Non-owning.
struct LuaObject {
  void* pointer = nullptr;
  const void* type = nullptr;

  template <typename T>
  static LuaObject Of(T* object);

  bool operator==(const LuaObject&) const = default;
};

// A value crossing between C++ and a script: nil, boolean, integer, number, string or a bound
// object. Tables and functions stay on the Lua side (see LuaRef).
using LuaValue = std::variant<std::monostate, bool, int64_t, double, std::string, LuaObject>;

// One tag per C++ type: the address of a static of a template instance.
template <typename T>
struct LuaTypeTag {
  static constexpr char id = 0;
  static const void* Get() { return &id; }
};

template <typename T>
LuaObject LuaObject::Of(T* object) {
  return LuaObject{const_cast<void*>(static_cast<const void*>(object)),
                   LuaTypeTag<std::remove_cv_t<T>>::Get()};
}

}  // namespace engine
