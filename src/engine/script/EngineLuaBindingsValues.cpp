// Vector2, Vector3, Quaternion and Color as script values: copies in their userdata with
// fields, arithmetic (+, -, * and / by a number or componentwise, unary -), == by value and
// tostring. Constructors are Name.New(...).
#include <lua.hpp>

#include <cstdio>
#include <initializer_list>

#include <glm/gtx/norm.hpp>

#include "engine/scene/Transform.h"
#include "engine/script/EngineLuaBindingsParts.h"
#include "engine/script/LuaClass.h"

namespace engine::luabind {

namespace {

// The value at `index` as a V, or null. Raises no error.
template <typename V>
const V* Peek(lua_State* L, int index, LuaBinding& binding) {
  // Nil, foreign values, destroyed objects and other classes all end as null, which lets callers
  // try one type after another. The pointer leads into the userdata itself, so it is good while
  // that value stays on the Lua stack.
  void* out = nullptr;
  if (binding.CheckObject(L, index, LuaTypeTag<V>::Get(), &out) != LuaBinding::ObjectCheck::Ok)
    return nullptr;
  return static_cast<const V*>(out);
}

// The class name of a bound value, else the Lua type name (for operand errors).
const char* TypeName(lua_State* L, int index) {
  // luaL_getmetafield pushes nothing when the field is missing, so the plain path below has
  // nothing to pop.
  if (luaL_getmetafield(L, index, "__name") == LUA_TSTRING) {
    const char* name = lua_tostring(L, -1);
    lua_pop(L, 1);  // the metatable keeps the string alive
    return name;
  }
  // Covers operands without a class name, such as "number" or "nil".
  return luaL_typename(L, index);
}

// Pushes "(x, y, ...)" with two decimals, as the game's logs print vectors.
int PushFloats(lua_State* L, const char* prefix, std::initializer_list<float> values) {
  // The text is built piece by piece, with `at` counting the characters so far. A red Color gives
  // "RGBA(1.00, 0.00, 0.00, 1.00)", and a vector with an empty prefix "(1.00, 2.50)".
  char text[160];
  int at = std::snprintf(text, sizeof text, "%s(", prefix);
  bool first = true;
  for (float v : values) {
    at += std::snprintf(text + at, sizeof text - static_cast<size_t>(at), first ? "%.2f" : ", %.2f",
                        static_cast<double>(v));
    first = false;
  }
  std::snprintf(text + at, sizeof text - static_cast<size_t>(at), ")");
  // Lua makes its own copy of the string, so the local buffer may go.
  lua_pushstring(L, text);
  return 1;
}

// Pushes the value and returns 1, the number of results, so a metamethod can end with "return
// Result(...)".
template <typename V>
int Result(lua_State* L, LuaBinding& binding, const V& value) {
  LuaPush<V>::Push(L, binding, value);
  return 1;
}

// Both operands must be of type V. Lua calls the metamethod if either side has it, so for 2 + v
// the number arrives at index 1 and raises the error. The binding comes from the upvalue that
// AddMetamethod sets, so these functions cannot be registered as bare C functions.
template <typename V, typename Op>
int Binary(lua_State* L, const char* name, Op op) {
  LuaBinding& binding = LuaBinding::FromUpvalue(L);
  const V* a = Peek<V>(L, 1, binding);
  const V* b = Peek<V>(L, 2, binding);
  // luaL_error does not return; the return statement merely satisfies the compiler.
  if (a == nullptr || b == nullptr)
    return luaL_error(L, "bad operands to '%s' (%s and %s)", name, TypeName(L, 1), TypeName(L, 2));
  return Result(L, binding, op(*a, *b));
}

// v * s, s * v and v * v (componentwise); v / s and v / v.
template <typename V>
int Scale(lua_State* L, bool divide) {
  LuaBinding& binding = LuaBinding::FromUpvalue(L);
  const V* a = Peek<V>(L, 1, binding);
  const V* b = Peek<V>(L, 2, binding);
  // Componentwise: (2, 3) * (4, 5) gives (8, 15).
  if (a != nullptr && b != nullptr) return Result(L, binding, V(divide ? *a / *b : *a * *b));
  // lua_type is tested instead of lua_isnumber, which would also accept a string such as "2".
  if (a != nullptr && lua_type(L, 2) == LUA_TNUMBER) {
    const float s = static_cast<float>(lua_tonumber(L, 2));
    return Result(L, binding, V(divide ? *a / s : *a * s));
  }
  // A number on the left works for products alone: 2 * v is v * 2, while 2 / v falls through to
  // the error.
  if (!divide && b != nullptr && lua_type(L, 1) == LUA_TNUMBER)
    return Result(L, binding, V(*b * static_cast<float>(lua_tonumber(L, 1))));
  return luaL_error(L, "bad operands to '%s' (%s and %s)", divide ? "/" : "*", TypeName(L, 1),
                    TypeName(L, 2));
}

// A thin wrapper, as Lua needs a plain function taking just the state. The V(...) conversion fixes
// the result type that Binary passes to Result.
template <typename V>
int Add(lua_State* L) {
  return Binary<V>(L, "+", [](const V& a, const V& b) { return V(a + b); });
}
template <typename V>
int Sub(lua_State* L) {
  return Binary<V>(L, "-", [](const V& a, const V& b) { return V(a - b); });
}
// Mul and Div are separate functions because a metamethod has no way to receive the divide flag.
template <typename V>
int Mul(lua_State* L) {
  return Scale<V>(L, false);
}
template <typename V>
int Div(lua_State* L) {
  return Scale<V>(L, true);
}
// Lua passes the operand of a unary operator twice, so looking at index 1 is enough.
template <typename V>
int Unm(lua_State* L) {
  LuaBinding& binding = LuaBinding::FromUpvalue(L);
  const V* a = Peek<V>(L, 1, binding);
  if (a == nullptr) return luaL_error(L, "bad operand to unary '-'");
  return Result(L, binding, V(-*a));
}
// Lua asks __eq when two different userdata are compared. Operands of different types compare as
// false instead of raising an error, and components are compared exactly, without a tolerance.
template <typename V>
int Eq(lua_State* L) {
  LuaBinding& binding = LuaBinding::FromUpvalue(L);
  const V* a = Peek<V>(L, 1, binding);
  const V* b = Peek<V>(L, 2, binding);
  lua_pushboolean(L, a != nullptr && b != nullptr && *a == *b);
  return 1;
}

int Vector2ToString(lua_State* L) {
  const Vector2* v = Peek<Vector2>(L, 1, LuaBinding::FromUpvalue(L));
  if (v == nullptr) return luaL_error(L, "Vector2 expected");
  return PushFloats(L, "", {v->x, v->y});
}
int Vector3ToString(lua_State* L) {
  const Vector3* v = Peek<Vector3>(L, 1, LuaBinding::FromUpvalue(L));
  if (v == nullptr) return luaL_error(L, "Vector3 expected");
  return PushFloats(L, "", {v->x, v->y, v->z});
}
// Prints x, y, z, w, the argument order of Quaternion.New, not the w-first order of the C++
// constructor.
int QuaternionToString(lua_State* L) {
  const Quaternion* q = Peek<Quaternion>(L, 1, LuaBinding::FromUpvalue(L));
  if (q == nullptr) return luaL_error(L, "Quaternion expected");
  return PushFloats(L, "", {q->x, q->y, q->z, q->w});
}
int ColorToString(lua_State* L) {
  const Color* c = Peek<Color>(L, 1, LuaBinding::FromUpvalue(L));
  if (c == nullptr) return luaL_error(L, "Color expected");
  return PushFloats(L, "RGBA", {c->r, c->g, c->b, c->a});
}

// q * q (combined rotation) and q * v3 (the rotated vector).
int QuaternionMul(lua_State* L) {
  // The quaternion must stand on the left. In v * q Lua picks the vector's own __mul, Scale, which
  // refuses the quaternion.
  LuaBinding& binding = LuaBinding::FromUpvalue(L);
  const Quaternion* a = Peek<Quaternion>(L, 1, binding);
  if (a != nullptr) {
    // Peek raises no error, so a failed test for a Quaternion simply leads on to the test for a
    // Vector3.
    if (const Quaternion* b = Peek<Quaternion>(L, 2, binding))
      return Result(L, binding, Quaternion(*a * *b));
    if (const Vector3* v = Peek<Vector3>(L, 2, binding))
      return Result(L, binding, Vector3(*a * *v));
  }
  return luaL_error(L, "bad operands to '*' (Quaternion * Quaternion or Vector3 expected)");
}

// Color has its own product because its channels are multiplied one by one here. It does not use
// Arithmetic, so +, -, / and unary minus are not defined for it.
int ColorMul(lua_State* L) {
  LuaBinding& binding = LuaBinding::FromUpvalue(L);
  const Color* a = Peek<Color>(L, 1, binding);
  const Color* b = Peek<Color>(L, 2, binding);
  if (a != nullptr && b != nullptr)
    return Result(L, binding, Color{a->r * b->r, a->g * b->g, a->b * b->b, a->a * b->a});
  // Takes whichever operand is a Color and looks for the number on the other side, so c * 0.5 and
  // 0.5 * c are equal. Alpha is scaled as well: white * 0.5 gives 0.5 in all four channels, and
  // results are not clamped.
  const Color* c = a != nullptr ? a : b;
  const int other = a != nullptr ? 2 : 1;
  if (c != nullptr && lua_type(L, other) == LUA_TNUMBER) {
    const float s = static_cast<float>(lua_tonumber(L, other));
    return Result(L, binding, Color{c->r * s, c->g * s, c->b * s, c->a * s});
  }
  return luaL_error(L, "bad operands to '*' of Color");
}

// Adds the shared operators to a class that supports them and returns the builder for chaining. It
// takes an lvalue, which is why Vector2 and Vector3 are registered through named variables.
template <typename V, typename C>
C& Arithmetic(C& cls) {
  return cls.Metamethod("__add", &Add<V>)
      .Metamethod("__sub", &Sub<V>)
      .Metamethod("__mul", &Mul<V>)
      .Metamethod("__div", &Div<V>)
      .Metamethod("__unm", &Unm<V>)
      .Metamethod("__eq", &Eq<V>);
}

}  // namespace

void RegisterValueTypes(LuaBinding& binding) {
  // Scripts hold these values by reference to one userdata: after local b = a, writing b.x changes
  // a.x too. Operators and functions produce new values instead.
  LuaClass<Vector2> vector2(binding, "Vector2");
  // normalized returns the zero vector for length 0, where dividing by the length would give NaN.
  // Lerp clamps t, so from 0 to 10 with t = 1.5 it gives 10. zero and one are getters that build a
  // new value at each read, so a script that changes the result does not alter the constant.
  vector2.Property("x", &Vector2::x)
      .Property("y", &Vector2::y)
      .ReadOnly("magnitude", [](Vector2& v) { return glm::length(v); })
      .ReadOnly("sqrMagnitude", [](Vector2& v) { return glm::length2(v); })
      .ReadOnly("normalized",
                [](Vector2& v) { return glm::length(v) > 0.0f ? glm::normalize(v) : Vector2(0); })
      .Static("New", [](float x, float y) { return Vector2(x, y); })
      .Static("Distance", [](Vector2 a, Vector2 b) { return glm::distance(a, b); })
      .Static("Dot", [](Vector2 a, Vector2 b) { return glm::dot(a, b); })
      .Static("Lerp",
              [](Vector2 a, Vector2 b, float t) { return a + (b - a) * glm::clamp(t, 0.0f, 1.0f); })
      .StaticReadOnly("zero", [] { return Vector2(0.0f); })
      .StaticReadOnly("one", [] { return Vector2(1.0f); })
      .Metamethod("__tostring", &Vector2ToString);
  // Lua looks operators up in the metatable when they are used, so adding them after the
  // properties is fine.
  Arithmetic<Vector2>(vector2);

  // Same rules as Vector2 for normalized, Lerp and the constants. With these axes, Cross(right,
  // up) gives forward: (1,0,0) x (0,1,0) = (0,0,1).
  LuaClass<Vector3> vector3(binding, "Vector3");
  vector3.Property("x", &Vector3::x)
      .Property("y", &Vector3::y)
      .Property("z", &Vector3::z)
      .ReadOnly("magnitude", [](Vector3& v) { return glm::length(v); })
      .ReadOnly("sqrMagnitude", [](Vector3& v) { return glm::length2(v); })
      .ReadOnly("normalized",
                [](Vector3& v) { return glm::length(v) > 0.0f ? glm::normalize(v) : Vector3(0); })
      .Static("New", [](float x, float y, float z) { return Vector3(x, y, z); })
      .Static("Distance", [](Vector3 a, Vector3 b) { return glm::distance(a, b); })
      .Static("Dot", [](Vector3 a, Vector3 b) { return glm::dot(a, b); })
      .Static("Cross", [](Vector3 a, Vector3 b) { return glm::cross(a, b); })
      .Static("Lerp",
              [](Vector3 a, Vector3 b, float t) { return a + (b - a) * glm::clamp(t, 0.0f, 1.0f); })
      .StaticReadOnly("zero", [] { return Vector3(0.0f); })
      .StaticReadOnly("one", [] { return Vector3(1.0f); })
      .StaticReadOnly("up", [] { return Vector3(0, 1, 0); })
      .StaticReadOnly("forward", [] { return Vector3(0, 0, 1); })
      .StaticReadOnly("right", [] { return Vector3(1, 0, 0); })
      .Metamethod("__tostring", &Vector3ToString);
  Arithmetic<Vector3>(vector3);

  // New takes x, y, z, w and reorders them for the constructor, which wants w first. identity is
  // therefore Quaternion(1, 0, 0, 0) in C++ but prints as (0.00, 0.00, 0.00, 1.00). Euler and
  // eulerAngles both go through Transform, so scripts share its angle convention.
  LuaClass<Quaternion>(binding, "Quaternion")
      .Property("x", &Quaternion::x)
      .Property("y", &Quaternion::y)
      .Property("z", &Quaternion::z)
      .Property("w", &Quaternion::w)
      .ReadOnly("eulerAngles", [](Quaternion& q) { return Transform::ToEulerAngles(q); })
      .Static("New", [](float x, float y, float z, float w) { return Quaternion(w, x, y, z); })
      .Static("Euler", [](float x, float y, float z) { return Transform::Euler(x, y, z); })
      .StaticReadOnly("identity", [] { return Quaternion(1, 0, 0, 0); })
      .Metamethod("__mul", &QuaternionMul)
      .Metamethod("__eq", &Eq<Quaternion>)
      .Metamethod("__tostring", &QuaternionToString);

  // The named colors are getters like Vector2.zero, so reading one gives a fresh value that a
  // script may change freely.
  LuaClass<Color>(binding, "Color")
      .Property("r", &Color::r)
      .Property("g", &Color::g)
      .Property("b", &Color::b)
      .Property("a", &Color::a)
      .Static("New",
              [](float r, float g, float b, std::optional<float> a) {
                // Color.New(1, 0, 0) is opaque red; the alpha has to be given for anything else.
                return Color{r, g, b, a.value_or(1.0f)};
              })
      .StaticReadOnly("white",
                      [] {
                        return Color{1, 1, 1, 1};
                      })
      .StaticReadOnly("black",
                      [] {
                        return Color{0, 0, 0, 1};
                      })
      .StaticReadOnly("clear",
                      [] {
                        // Black with alpha 0, so it differs from "black" in the last channel
                        // alone.
                        return Color{0, 0, 0, 0};
                      })
      .StaticReadOnly("red",
                      [] {
                        return Color{1, 0, 0, 1};
                      })
      .StaticReadOnly("green",
                      [] {
                        return Color{0, 1, 0, 1};
                      })
      .StaticReadOnly("gray",
                      [] {
                        return Color{0.5f, 0.5f, 0.5f, 1};
                      })
      .Metamethod("__mul", &ColorMul)
      .Metamethod("__eq", &Eq<Color>)
      .Metamethod("__tostring", &ColorToString);
}

}  // namespace engine::luabind
