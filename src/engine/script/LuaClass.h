#pragma once

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/script/LuaBinding.h"
#include "engine/script/LuaConvert.h"
#include "engine/script/LuaFunction.h"

namespace engine {

namespace luadetail {

// Parameter and result types of a callable (lambda, function pointer, member function).
template <typename F>
struct Signature : Signature<decltype(&F::operator())> {};
template <typename R, typename... A>
struct Signature<R (*)(A...)> {
  using Return = R;
  using Args = std::tuple<A...>;
};
template <typename R, typename... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <typename C, typename R, typename... A>
struct Signature<R (C::*)(A...)> {
  using Class = C;
  using Return = R;
  using Args = std::tuple<A...>;
};
template <typename C, typename R, typename... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {};
template <typename C, typename R, typename... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <typename C, typename R, typename... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...)> {};

template <typename A>
using Stored = std::remove_cvref_t<A>;

// Where a thunk keeps its result between the call and the push (nothing for void).
template <typename R>
struct ResultSlot {
  std::optional<Stored<R>> value;
  void Push(lua_State* L, LuaBinding& binding) {
    if (!value) return;
    LuaPush<Stored<R>>::Push(L, binding, *value);
    value.reset();
  }
};
template <>
struct ResultSlot<void> {
  void Push(lua_State*, LuaBinding&) {}
};

// Converts the arguments at stack indices first, first + 1, ... and calls `call` with them,
// keeping the result in `slot`. Returns what LuaThunk::Invoke returns.
template <typename R, typename... Args, typename Call, size_t... I>
int ConvertAndCall([[maybe_unused]] lua_State* L, const LuaThunk& thunk, [[maybe_unused]] int first,
                   [[maybe_unused]] ResultSlot<R>& slot, Call&& call, std::index_sequence<I...>) {
  LuaBinding& binding = thunk.Binding();
  std::tuple<Stored<Args>...> args;
  std::string error;
  int bad = 0;
  ((bad == 0 && !LuaArg<Stored<Args>>::Get(L, first + static_cast<int>(I), binding,
                                           std::get<I>(args), error)
        ? (bad = static_cast<int>(I) + 1)
        : 0),
   ...);
  if (bad != 0) {
    binding.SetError("bad argument #" + std::to_string(bad) + " to '" + thunk.Name() + "' (" +
                     error + ")");
    return -1;
  }
  try {
    if constexpr (std::is_void_v<R>) {
      call(static_cast<Args>(std::get<I>(args))...);
      return 0;
    } else {
      slot.value.emplace(call(static_cast<Args>(std::get<I>(args))...));
      return 1;
    }
  } catch (const std::exception& e) {
    binding.SetError(thunk.Name() + ": " + e.what());
  } catch (...) {
    binding.SetError(thunk.Name() + ": unknown C++ exception");
  }
  return -1;
}

// A bound method: argument 1 is the object (a live T), the others its parameters.
template <typename T, typename R, typename... Args>
class MethodThunk final : public LuaThunk {
 public:
  using Fn = std::function<R(T&, Args...)>;
  MethodThunk(LuaBinding& binding, std::string name, Fn fn)
      : LuaThunk(binding, std::move(name)), m_fn(std::move(fn)) {}

  int Invoke(lua_State* L) override {
    LuaBinding& binding = Binding();
    const void* type = LuaTypeTag<T>::Get();
    void* object = nullptr;
    const LuaBinding::ObjectCheck check = binding.CheckObject(L, 1, type, &object);
    if (check == LuaBinding::ObjectCheck::Destroyed) {
      binding.SetError("'" + Name() + "': attempt to use a " + binding.Describe(L, 1));
      return -1;
    }
    if (check != LuaBinding::ObjectCheck::Ok) {
      binding.SetError("calling '" + Name() + "' on bad self (" +
                       std::string(binding.ClassName(type)) + " expected, got " +
                       binding.Describe(L, 1) + ")");
      return -1;
    }
    T& self = *static_cast<T*>(object);
    return ConvertAndCall<R, Args...>(
        L, *this, 2, m_result,
        [&](Args... args) -> R { return m_fn(self, std::forward<Args>(args)...); },
        std::index_sequence_for<Args...>{});
  }
  void PushResult(lua_State* L) override { m_result.Push(L, Binding()); }

 private:
  Fn m_fn;
  ResultSlot<R> m_result;
};

// A bound static function: every argument is a parameter.
template <typename R, typename... Args>
class FunctionThunk final : public LuaThunk {
 public:
  using Fn = std::function<R(Args...)>;
  FunctionThunk(LuaBinding& binding, std::string name, Fn fn)
      : LuaThunk(binding, std::move(name)), m_fn(std::move(fn)) {}

  int Invoke(lua_State* L) override {
    return ConvertAndCall<R, Args...>(
        L, *this, 1, m_result, [&](Args... args) -> R { return m_fn(std::forward<Args>(args)...); },
        std::index_sequence_for<Args...>{});
  }
  void PushResult(lua_State* L) override { m_result.Push(L, Binding()); }

 private:
  Fn m_fn;
  ResultSlot<R> m_result;
};

template <typename T, typename R, typename F, typename... A>
std::unique_ptr<LuaThunk> MemberThunk(LuaBinding& b, std::string name, F fn,
                                      std::type_identity<std::tuple<A...>>) {
  return std::make_unique<MethodThunk<T, R, A...>>(
      b, std::move(name), [fn](T& self, A... a) -> R { return (self.*fn)(std::forward<A>(a)...); });
}

template <typename T, typename R, typename F, typename Self, typename... A>
std::unique_ptr<LuaThunk> CallableThunk(LuaBinding& b, std::string name, F fn,
                                        std::type_identity<std::tuple<Self, A...>>) {
  static_assert(std::is_same_v<std::remove_cvref_t<Self>, T> && std::is_reference_v<Self>,
                "a bound method's first parameter must be a reference to its class");
  return std::make_unique<MethodThunk<T, R, A...>>(b, std::move(name), std::move(fn));
}

// A method thunk of T from a member function pointer (of T or a base) or a callable (T&, ...).
template <typename T, typename F>
std::unique_ptr<LuaThunk> MakeMethod(LuaBinding& b, std::string name, F fn) {
  using Sig = Signature<std::decay_t<F>>;
  if constexpr (std::is_member_function_pointer_v<F>) {
    static_assert(std::is_base_of_v<typename Sig::Class, T>, "member of another class");
    return MemberThunk<T, typename Sig::Return>(b, std::move(name), fn,
                                                std::type_identity<typename Sig::Args>{});
  } else {
    return CallableThunk<T, typename Sig::Return>(b, std::move(name), std::move(fn),
                                                  std::type_identity<typename Sig::Args>{});
  }
}

template <typename R, typename F, typename... A>
std::unique_ptr<LuaThunk> FreeThunk(LuaBinding& b, std::string name, F fn,
                                    std::type_identity<std::tuple<A...>>) {
  return std::make_unique<FunctionThunk<R, A...>>(b, std::move(name), std::move(fn));
}

}  // namespace luadetail

// A C++ callable handed to a script (as an argument of a callback, or a result): a Lua
// function that calls it, owned by the script's value.
template <typename R, typename... A>
struct LuaPush<std::function<R(A...)>> {
  static void Push(lua_State* L, LuaBinding& binding, const std::function<R(A...)>& fn) {
    if (!fn) {
      lua_pushnil(L);
      return;
    }
    binding.PushCallable(
        L, std::make_unique<luadetail::FunctionThunk<R, A...>>(binding, "function", fn));
  }
};

// Registers a read-only global table of an enum's names and values:
//   engine::LuaEnum<Ease>(binding, "Ease", {{"Linear", Ease::Linear}, ...});
// Enum parameters and results cross as their integers.
template <typename E>
void LuaEnum(LuaBinding& binding, std::string_view name,
             std::initializer_list<std::pair<const char*, E>> values) {
  std::vector<std::pair<std::string, int64_t>> list;
  list.reserve(values.size());
  for (const auto& [key, value] : values) list.emplace_back(key, static_cast<int64_t>(value));
  binding.AddEnum(name, list);
}

// Registers a C++ class T with a Lua state's binding under `name`:
//
//   engine::LuaClass<Counter>(lua.Binding(), "Counter")
//       .Method("Add", &Counter::Add)
//       .Property("value", &Counter::value)            // a field, read and written
//       .ReadOnly("name", &Counter::Name)               // a getter only
//       .Property("limit", &Counter::Limit, &Counter::SetLimit)
//       .Static("Twice", [](int x) { return 2 * x; })   // Counter.Twice(4) in scripts
//       .StaticReadOnly("Instance", [] { return Counter::Instance; });
//
// Methods are member function pointers or callables taking T& first. Parameter and result
// types are those of LuaConvert and LuaFunction: numbers, booleans, enums, strings and
// string_views, bound object pointers and ObjectRefs, value types (vectors, colours), optionals,
// lists (results, as sequence tables), LuaValue, script callbacks (LuaFunction) and, as
// results, C++ std::functions. Scripts call methods as obj:Add(1), read properties as obj.value and
// assign writable ones; unknown names and writes to read-only ones are Lua errors.
template <typename T>
class LuaClass {
 public:
  LuaClass(LuaBinding& binding, std::string_view name)
      : m_binding(binding),
        m_class(binding.RegisterClass(LuaTypeTag<T>::Get(), name, &typeid(T))) {}

  LuaClassInfo& Info() { return m_class; }

  // Makes T a subclass of the registered class B: B's members so far are T's too, and a T
  // passes where a B is expected. Declare it before T's own members that replace B's.
  template <typename B>
  LuaClass& Base() {
    static_assert(std::is_base_of_v<B, T>, "not a base class");
    const LuaClassInfo* base = m_binding.FindClass(LuaTypeTag<B>::Get());
    if (base == nullptr)
      throw std::logic_error("LuaClass::Base: " + m_class.name + "'s base class is not registered");
    m_binding.AddBase(m_class, *base,
                      [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
    return *this;
  }

  // Marks T as a component class that GameObject:GetComponent("Name") finds.
  LuaClass& AsComponent() {
    static_assert(std::is_base_of_v<engine::Component, T>, "not a component");
    m_class.findOn = [](void* gameObject) {
      return LuaObject::Of(static_cast<GameObject*>(gameObject)->GetComponent<T>());
    };
    return *this;
  }

  // A metamethod written against the Lua C API ("__add", "__eq", "__tostring", ...).
  LuaClass& Metamethod(std::string_view name, int (*fn)(lua_State*)) {
    m_binding.AddMetamethod(m_class, name, fn);
    return *this;
  }

  template <typename F>
  LuaClass& Method(std::string_view name, F fn) {
    m_binding.AddMethod(m_class, name, luadetail::MakeMethod<T>(m_binding, Qualified(name), fn));
    return *this;
  }

  // A field, readable and writable.
  template <typename M>
  LuaClass& Property(std::string_view name, M T::*field) {
    static_assert(!std::is_function_v<M>, "use ReadOnly or a getter/setter pair for methods");
    return ReadOnly(name, field).Setter(name, field);
  }

  template <typename G, typename S>
  LuaClass& Property(std::string_view name, G getter, S setter) {
    return ReadOnly(name, getter).Setter(name, setter);
  }

  // A readable property: a field, a const member function without parameters or a callable
  // taking (const T&).
  template <typename G>
  LuaClass& ReadOnly(std::string_view name, G getter) {
    if constexpr (std::is_member_object_pointer_v<G>) {
      using M = std::remove_cvref_t<decltype(std::declval<T&>().*getter)>;
      std::function<M(T&)> read = [getter](T& self) -> M { return self.*getter; };
      m_binding.AddGetter(m_class, name,
                          luadetail::MakeMethod<T>(m_binding, Qualified(name), std::move(read)));
    } else {
      m_binding.AddGetter(m_class, name,
                          luadetail::MakeMethod<T>(m_binding, Qualified(name), getter));
    }
    return *this;
  }

  // A read-only static property, read as Name.prop: a callable without parameters
  // (`[] { return Manager::Instance; }`).
  template <typename F>
  LuaClass& StaticReadOnly(std::string_view name, F fn) {
    using Sig = luadetail::Signature<std::decay_t<F>>;
    static_assert(std::tuple_size_v<typename Sig::Args> == 0, "a static getter takes nothing");
    m_binding.AddStaticGetter(
        m_class, name,
        luadetail::FreeThunk<typename Sig::Return>(m_binding, Qualified(name), std::move(fn),
                                                   std::type_identity<typename Sig::Args>{}));
    return *this;
  }

  // A static function of the class, called as Name.fn(...).
  template <typename F>
  LuaClass& Static(std::string_view name, F fn) {
    using Sig = luadetail::Signature<std::decay_t<F>>;
    m_binding.AddStatic(
        m_class, name,
        luadetail::FreeThunk<typename Sig::Return>(m_binding, Qualified(name), std::move(fn),
                                                   std::type_identity<typename Sig::Args>{}));
    return *this;
  }

 private:
  template <typename S>
  LuaClass& Setter(std::string_view name, S setter) {
    if constexpr (std::is_member_object_pointer_v<S>) {
      using M = std::remove_cvref_t<decltype(std::declval<T&>().*setter)>;
      std::function<void(T&, M)> write = [setter](T& self, M value) {
        self.*setter = std::move(value);
      };
      m_binding.AddSetter(m_class, name,
                          luadetail::MakeMethod<T>(m_binding, Qualified(name), std::move(write)));
    } else {
      m_binding.AddSetter(m_class, name,
                          luadetail::MakeMethod<T>(m_binding, Qualified(name), setter));
    }
    return *this;
  }

  std::string Qualified(std::string_view member) const {
    return m_class.name + "." + std::string(member);
  }

  LuaBinding& m_binding;
  LuaClassInfo& m_class;
};

}  // namespace engine
