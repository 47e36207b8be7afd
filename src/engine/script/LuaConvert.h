/*
 * Moves values between the Lua stack and C++ through two sets of template specialisations, picked
 * at compile time by the C++ type: LuaArg reads a stack slot, LuaPush writes one. Reading reports
 * a mismatch by a false return and a message, which the bound-call code wraps with the argument
 * number and function name. Optionals, lists, maps and ObjectRef delegate to the specialisation
 * for their inner type, so nested types need no code of their own. Objects and by-value types go
 * through LuaBinding, identified by LuaTypeTag, while numbers, booleans and strings need only the
 * Lua API.
 */
#pragma once

#include <lua.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include "engine/script/LuaBinding.h"
#include "engine/script/LuaValue.h"

namespace engine {

// The declaration is enough for the trait below, but code that converts a Tween needs the full
// definition, since the copy uses its size and alignment.
class Tween;

// Types that cross as copies in their userdata (trivially copyable values of a registered
// class): vectors, quaternions, colours, tween handles.
template <typename T>
struct LuaByValue : std::false_type {};
template <>
struct LuaByValue<Vector2> : std::true_type {};
template <>
struct LuaByValue<Vector3> : std::true_type {};
template <>
struct LuaByValue<Vector4> : std::true_type {};
template <>
struct LuaByValue<Quaternion> : std::true_type {};
template <>
struct LuaByValue<Color> : std::true_type {};
template <>
struct LuaByValue<Tween> : std::true_type {};

// Argument conversion from the Lua stack for bound functions. Get fills `out` and returns true,
// or returns false with `error` saying what was expected and what came. Conversions are strict
// (a string is not a number), and none of them raises a Lua error.
// True when `value` fits the integer type Int.
template <typename Int>
constexpr bool InRange(lua_Integer value) {
  // For uint8_t, 255 passes while 256 and -1 fail.
  if constexpr (std::is_unsigned_v<Int>) {
    if (value < 0) return false;
    if constexpr (sizeof(Int) < sizeof(lua_Integer))
      return value <= static_cast<lua_Integer>(std::numeric_limits<Int>::max());
    // An unsigned type as wide as lua_Integer takes this path. Its maximum would turn negative if
    // cast to lua_Integer, so there is no upper comparison; a non-negative value is bound to fit.
    return true;
  } else if constexpr (sizeof(Int) < sizeof(lua_Integer)) {
    return value >= std::numeric_limits<Int>::min() && value <= std::numeric_limits<Int>::max();
  } else {
    return true;
  }
}

// Enable is the slot where partial specialisations put their enable_if condition. Two conditions
// that hold for the same type would make the choice ambiguous, so a new one must exclude the types
// already covered.
template <typename T, typename Enable = void>
struct LuaArg {
  // The condition depends on T, so it fails only when a type without a specialisation is actually
  // used, not when this header is parsed.
  static_assert(sizeof(T) == 0, "this type cannot be passed from a script");
};

template <>
struct LuaArg<bool> {
  static bool Get(lua_State* L, int index, LuaBinding&, bool& out, std::string& error) {
    // Nil and a missing argument count as false, but other types are refused: lua_toboolean alone
    // would turn the number 0 or an empty table into true.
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
    // lua_type is tested instead of lua_isnumber because the latter also accepts numeric strings
    // such as "10".
    if (lua_type(L, index) != LUA_TNUMBER) {
      error = std::string("number expected, got ") + luaL_typename(L, index);
      return false;
    }
    lua_Integer value = 0;
    if (lua_isinteger(L, index)) {
      value = lua_tointeger(L, index);
    } else {
      const lua_Number number = lua_tonumber(L, index);
      // A float is accepted only when it is whole: 3.0 becomes 3 and 3.5 is refused. NaN fails
      // because it differs from itself, and infinities fail the bounds. The bounds must come
      // before the cast, which is undefined outside the range of lua_Integer; the upper one is
      // exclusive because 2^63 itself does not fit.
      if (std::floor(number) != number || !(number >= -9.2233720368547758e18) ||
          !(number < 9.2233720368547758e18)) {
        error = "number has no integer representation";
        return false;
      }
      value = static_cast<lua_Integer>(number);
    }
    using Int = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                            std::type_identity<T>>::type;
    // Enums are checked against their underlying type only, so an integer that matches no
    // enumerator still gets through.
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
    // Checking the type first also protects the caller's stack: lua_tolstring would convert a
    // number to a string in place.
    if (lua_type(L, index) != LUA_TSTRING) {
      error = std::string("string expected, got ") + luaL_typename(L, index);
      return false;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    // Passing the length keeps embedded zero bytes.
    out = T(text, length);
    return true;
  }
};

// A bound object; nil gives a null pointer.
template <typename T>
struct LuaArg<T*, std::enable_if_t<std::is_class_v<T>>> {
  static bool Get(lua_State* L, int index, LuaBinding& binding, T*& out, std::string& error) {
    // Dropping const lets T* and const T* parameters look up the same registered class.
    const void* type = LuaTypeTag<std::remove_cv_t<T>>::Get();
    void* object = nullptr;
    const LuaBinding::ObjectCheck check = binding.CheckObject(L, index, type, &object);
    // Nil counts as success here, so a bound function taking a pointer must be ready for null.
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

template <typename T>
struct LuaArg<ObjectRef<T>> {
  static bool Get(lua_State* L, int index, LuaBinding& binding, ObjectRef<T>& out,
                  std::string& error) {
    T* object = nullptr;
    // Going through the pointer conversion gives the same nil handling and messages, and out is
    // assigned only on success.
    if (!LuaArg<T*>::Get(L, index, binding, object, error)) return false;
    out = object;
    return true;
  }
};

// A value type: a copy of the userdata's value.
template <typename T>
struct LuaArg<T, std::enable_if_t<LuaByValue<T>::value>> {
  static bool Get(lua_State* L, int index, LuaBinding& binding, T& out, std::string& error) {
    void* value = nullptr;
    // Only Ok passes, so nil is an error here, unlike for object pointers. A parameter that may be
    // left out has to be a std::optional of the value type.
    if (binding.CheckObject(L, index, LuaTypeTag<T>::Get(), &value) !=
        LuaBinding::ObjectCheck::Ok) {
      error = std::string(binding.ClassName(LuaTypeTag<T>::Get())) + " expected, got " +
              binding.Describe(L, index);
      return false;
    }
    out = *static_cast<const T*>(value);
    return true;
  }
};

// An optional parameter: nil or missing gives nullopt.
template <typename T>
struct LuaArg<std::optional<T>> {
  static bool Get(lua_State* L, int index, LuaBinding& binding, std::optional<T>& out,
                  std::string& error) {
    // This test precedes the inner conversion because some types accept nil themselves: for
    // optional<bool>, nil must give nullopt, not false.
    if (lua_isnoneornil(L, index)) {
      out.reset();
      return true;
    }
    T value{};
    if (!LuaArg<T>::Get(L, index, binding, value, error)) return false;
    out = std::move(value);
    return true;
  }
};

// A list parameter: a sequence table whose every element converts to T.
template <typename T>
struct LuaArg<std::vector<T>> {
  static bool Get(lua_State* L, int index, LuaBinding& binding, std::vector<T>& out,
                  std::string& error) {
    if (lua_type(L, index) != LUA_TTABLE) {
      error = std::string("table expected, got ") + luaL_typename(L, index);
      return false;
    }
    // The index is made absolute because the loop pushes elements: a relative -1 would then name
    // the element instead of the table.
    const int table = lua_absindex(L, index);
    // The raw length and raw reads bypass __len and __index, so no script code runs, and can fail,
    // during the conversion.
    const lua_Unsigned length = lua_rawlen(L, table);
    out.clear();
    out.reserve(static_cast<size_t>(length));
    for (lua_Unsigned i = 1; i <= length; ++i) {
      lua_rawgeti(L, table, static_cast<lua_Integer>(i));
      T item{};
      const bool ok = LuaArg<T>::Get(L, -1, binding, item, error);
      // The element is popped before the result is examined, so the stack is balanced on both
      // paths.
      lua_pop(L, 1);
      if (!ok) {
        // Prefixes nest: a bad value in a list of lists reads "element 2: element 1: number
        // expected, got string". On failure, out keeps the elements converted so far, and callers
        // must not use it.
        error = "element " + std::to_string(i) + ": " + error;
        return false;
      }
      out.push_back(std::move(item));
    }
    return true;
  }
};

// A map parameter: a table of string keys whose every value converts to V.
template <typename V>
struct LuaArg<std::map<std::string, V>> {
  static bool Get(lua_State* L, int index, LuaBinding& binding, std::map<std::string, V>& out,
                  std::string& error) {
    if (lua_type(L, index) != LUA_TTABLE) {
      error = std::string("table expected, got ") + luaL_typename(L, index);
      return false;
    }
    const int table = lua_absindex(L, index);
    out.clear();
    // lua_next takes a key and pushes the following key and value, so nil starts the traversal.
    // Inside the loop the key is at -2 and the value at -1.
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
      // The key's type must be known before lua_tostring touches it, since converting a number key
      // in place would confuse the next lua_next.
      if (lua_type(L, -2) != LUA_TSTRING) {
        lua_pop(L, 2);
        error = "keys must be strings";
        return false;
      }
      std::string key = lua_tostring(L, -2);
      V value{};
      if (!LuaArg<V>::Get(L, -1, binding, value, error)) {
        lua_pop(L, 2);
        error = "'" + key + "': " + error;
        return false;
      }
      // Only the value goes; the key stays on top for lua_next to continue from. The early returns
      // pop both.
      lua_pop(L, 1);
      out.emplace(std::move(key), std::move(value));
    }
    return true;
  }
};

template <>
struct LuaArg<LuaValue> {
  static bool Get(lua_State* L, int index, LuaBinding& binding, LuaValue& out, std::string&) {
    out = binding.ToValue(L, index);
    return true;
  }
};

// Pushing C++ values onto the Lua stack (results of bound functions, arguments of script
// callbacks). Push may raise a Lua memory error, so callers keep no C++ object with a
// destructor alive across it.
template <typename T, typename Enable = void>
struct LuaPush {
  static_assert(sizeof(T) == 0, "this type cannot be passed to a script");
};

template <>
struct LuaPush<bool> {
  static void Push(lua_State* L, LuaBinding&, bool value) { lua_pushboolean(L, value); }
};

template <typename T>
struct LuaPush<
    T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
  static void Push(lua_State* L, LuaBinding&, T value) {
    lua_pushinteger(L, static_cast<lua_Integer>(value));
  }
};

template <typename T>
struct LuaPush<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Push(lua_State* L, LuaBinding&, T value) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
  }
};

template <typename T>
struct LuaPush<
    T, std::enable_if_t<std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>>> {
  static void Push(lua_State* L, LuaBinding&, const T& value) {
    // The explicit length matters for string_view, which need not end in a zero byte.
    lua_pushlstring(L, value.data(), value.size());
  }
};

template <>
struct LuaPush<const char*> {
  static void Push(lua_State* L, LuaBinding&, const char* value) {
    if (value == nullptr)
      lua_pushnil(L);
    else
      lua_pushstring(L, value);
  }
};

template <typename T>
struct LuaPush<T*, std::enable_if_t<std::is_class_v<T>>> {
  static void Push(lua_State* L, LuaBinding& binding, T* value) { binding.Push(L, value); }
};

// A reference reads as nil once its target is destroyed.
template <typename T>
struct LuaPush<ObjectRef<T>> {
  static void Push(lua_State* L, LuaBinding& binding, const ObjectRef<T>& value) {
    binding.Push(L, value.get());
  }
};

template <typename T>
struct LuaPush<T, std::enable_if_t<LuaByValue<T>::value>> {
  static void Push(lua_State* L, LuaBinding& binding, const T& value) {
    // PushCopy receives only an address, a size and an alignment, with no way to run a copy
    // constructor or destructor, hence both requirements.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    binding.PushCopy(L, LuaTypeTag<T>::Get(), &value, sizeof(T), alignof(T));
  }
};

template <>
struct LuaPush<LuaValue> {
  static void Push(lua_State* L, LuaBinding& binding, const LuaValue& value) {
    binding.PushValue(L, value);
  }
};

template <>
struct LuaPush<LuaObject> {
  static void Push(lua_State* L, LuaBinding& binding, const LuaObject& value) {
    binding.PushObject(L, value);
  }
};

template <typename T>
struct LuaPush<std::optional<T>> {
  static void Push(lua_State* L, LuaBinding& binding, const std::optional<T>& value) {
    if (value)
      LuaPush<T>::Push(L, binding, *value);
    else
      lua_pushnil(L);
  }
};

// A new object handed to the script, which owns it from then on (freed when collected).
template <typename T>
struct LuaPush<std::unique_ptr<T>> {
  // The reference is non-const because release() empties the pointer, leaving nothing for the
  // caller to delete. Const sources, such as the elements of a list or the arguments of a
  // LuaFunction call, therefore do not compile with this type.
  static void Push(lua_State* L, LuaBinding& binding, std::unique_ptr<T>& value) {
    binding.PushOwned(L, LuaTypeTag<std::remove_cv_t<T>>::Get(), value.release(),
                      [](void* p) { delete static_cast<T*>(p); });
  }
};

// A list: a sequence table (1-based).
template <typename T>
struct LuaPush<std::vector<T>> {
  static void Push(lua_State* L, LuaBinding& binding, const std::vector<T>& list) {
    lua_createtable(L, static_cast<int>(list.size()), 0);
    for (size_t i = 0; i < list.size(); ++i) {
      LuaPush<T>::Push(L, binding, list[i]);
      // Stores list[0] at index 1 and pops it. The -2 is right only if the element's Push added
      // exactly one value; an element pushed as nil leaves a hole in the sequence.
      lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
  }
};

}  // namespace engine
