#pragma once

#include <lua.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/script/LuaBinding.h"
#include "engine/script/LuaValue.h"

namespace engine {

// Argument conversion from the Lua stack for bound functions. Get fills `out` and returns true,
// or returns false with `error` saying what was expected and what came. Conversions are strict
// (a string is not a number), and none of them raises a Lua error.
// True when `value` fits the integer type Int.
template <typename Int>
constexpr bool InRange(lua_Integer value) {
  if constexpr (std::is_unsigned_v<Int>) {
    if (value < 0) return false;
    if constexpr (sizeof(Int) < sizeof(lua_Integer))
      return value <= static_cast<lua_Integer>(std::numeric_limits<Int>::max());
    return true;
  } else if constexpr (sizeof(Int) < sizeof(lua_Integer)) {
    return value >= std::numeric_limits<Int>::min() && value <= std::numeric_limits<Int>::max();
  } else {
    return true;
  }
}

template <typename T, typename Enable = void>
struct LuaArg {
  static_assert(sizeof(T) == 0, "this type cannot be passed from a script");
};

template <>
struct LuaArg<bool> {
  static bool Get(lua_State* L, int index, LuaBinding&, bool& out, std::string& error) {
    const int type = lua_type(L, index);
    if (type != LUA_TBOOLEAN && type != LUA_TNIL && type != LUA_TNONE) {
      error = std::string("boolean expected, got ") + luaL_typename(L, index);
      return false;
    }
    out = lua_toboolean(L, index) != 0;
    return true;
  }
};

template <typename T>
struct LuaArg<
    T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
  static bool Get(lua_State* L, int index, LuaBinding&, T& out, std::string& error) {
    if (lua_type(L, index) != LUA_TNUMBER) {
      error = std::string("number expected, got ") + luaL_typename(L, index);
      return false;
    }
    lua_Integer value = 0;
    if (lua_isinteger(L, index)) {
      value = lua_tointeger(L, index);
    } else {
      const lua_Number number = lua_tonumber(L, index);
      if (std::floor(number) != number || !(number >= -9.2233720368547758e18) ||
          !(number < 9.2233720368547758e18)) {
        error = "number has no integer representation";
        return false;
      }
      value = static_cast<lua_Integer>(number);
    }
    using Int = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                            std::type_identity<T>>::type;
    if (!InRange<Int>(value)) {
      error = "integer out of range";
      return false;
    }
    out = static_cast<T>(value);
    return true;
  }
};

template <typename T>
struct LuaArg<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool Get(lua_State* L, int index, LuaBinding&, T& out, std::string& error) {
    if (lua_type(L, index) != LUA_TNUMBER) {
      error = std::string("number expected, got ") + luaL_typename(L, index);
      return false;
    }
    out = static_cast<T>(lua_tonumber(L, index));
    return true;
  }
};

template <typename T>
struct LuaArg<
    T, std::enable_if_t<std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>>> {
  // A string_view points into the Lua string, valid for the duration of the call.
  static bool Get(lua_State* L, int index, LuaBinding&, T& out, std::string& error) {
    if (lua_type(L, index) != LUA_TSTRING) {
      error = std::string("string expected, got ") + luaL_typename(L, index);
      return false;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    out = T(text, length);
    return true;
  }
};

// A bound object; nil gives a null pointer.
template <typename T>
struct LuaArg<T*, std::enable_if_t<std::is_class_v<T>>> {
  static bool Get(lua_State* L, int index, LuaBinding& binding, T*& out, std::string& error) {
    const void* type = LuaTypeTag<std::remove_cv_t<T>>::Get();
    void* object = nullptr;
    const LuaBinding::ObjectCheck check = binding.CheckObject(L, index, type, &object);
    if (check == LuaBinding::ObjectCheck::Ok || check == LuaBinding::ObjectCheck::Nil) {
      out = static_cast<T*>(object);
      return true;
    }
    if (check == LuaBinding::ObjectCheck::Destroyed) {
      error = "attempt to use a " + binding.Describe(L, index);
    } else {
      error = std::string(binding.ClassName(type)) + " expected, got " + binding.Describe(L, index);
    }
    return false;
  }
};

template <>
struct LuaArg<LuaValue> {
  static bool Get(lua_State* L, int index, LuaBinding& binding, LuaValue& out, std::string&) {
    out = binding.ToValue(L, index);
    return true;
  }
};

// Result conversion of bound functions into a LuaValue.
template <typename T, typename Enable = void>
struct LuaReturn {
  static_assert(sizeof(T) == 0, "this type cannot be returned to a script");
};

template <>
struct LuaReturn<bool> {
  static LuaValue ToValue(bool value) { return value; }
};

template <typename T>
struct LuaReturn<
    T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
  static LuaValue ToValue(T value) { return static_cast<int64_t>(value); }
};

template <typename T>
struct LuaReturn<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static LuaValue ToValue(T value) { return static_cast<double>(value); }
};

template <typename T>
struct LuaReturn<
    T, std::enable_if_t<std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>>> {
  static LuaValue ToValue(const T& value) { return std::string(value); }
};

template <>
struct LuaReturn<const char*> {
  static LuaValue ToValue(const char* value) {
    if (value == nullptr) return {};
    return std::string(value);
  }
};

template <typename T>
struct LuaReturn<T*, std::enable_if_t<std::is_class_v<T>>> {
  static LuaValue ToValue(T* value) { return LuaObject::Of(value); }
};

template <>
struct LuaReturn<LuaValue> {
  static LuaValue ToValue(LuaValue value) { return value; }
};

template <typename T>
struct LuaReturn<std::optional<T>> {
  static LuaValue ToValue(const std::optional<T>& value) {
    if (!value) return {};
    return LuaReturn<T>::ToValue(*value);
  }
};

}  // namespace engine
