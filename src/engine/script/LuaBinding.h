#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/script/LuaThunk.h"
#include "engine/script/LuaValue.h"

struct lua_State;

namespace engine {

class LuaState;
class LuaFunction;

// A C++ class registered with a Lua state: its metatable and the tables of its members, kept in
// the registry.
struct LuaClassInfo {
  // How to reach a base class's part of the object (the pointer conversion of C++).
  struct Base {
    const void* type = nullptr;
    std::function<void*(void*)> cast;
  };

  std::string name;
  const void* type = nullptr;
  int metatable = -2;  // registry refs (LUA_NOREF until registered)
  int methods = -2;
  int getters = -2;
  int setters = -2;
  // What an object's __index finds in one look-up: every method, and every property getter
  // whose name no method takes (methods win, as they always did).
  int members = -2;
  int statics = -2;         // the global table of the class's static functions
  int staticGetters = -2;   // its static properties
  int staticSetters = -2;   // the writable ones' setters
  std::vector<Base> bases;  // every ancestor, nearest first
  // For component classes: the first component of this class on a game object (its argument),
  // as GameObject:GetComponent("Name") finds it.
  std::function<LuaObject(void*)> findOn;
};

// The binding machinery of one Lua state: C++ classes exposed to scripts as userdata with
// methods and properties by name (see LuaClass for registering them).
//
// Objects are pushed by reference. The userdata of a Trackable (game objects, components,
// transforms) holds its generation-checked handle next to the pointer, and every use checks
// the handle first: a script that keeps an object past its destruction gets a Lua error
// ("attempt to use a destroyed GameObject") on its next use, never a dangling pointer. The
// game's managers are Trackable too, since a new game re-creates them while scripts may still
// hold the old ones. Objects that are not Trackable are engine services (the event pool, the
// form manager) that outlive the state; they are pushed by plain pointer. Small value types
// (vectors, colours, tween handles) are pushed as copies living in their userdata. Pushing the same
// live object twice gives the same userdata, so scripts can compare objects and key tables by them.
class LuaBinding {
 public:
  enum class ObjectCheck { Ok, Nil, NotObject, WrongType, Destroyed };

  explicit LuaBinding(lua_State* L, LuaState* owner = nullptr);
  ~LuaBinding();
  LuaBinding(const LuaBinding&) = delete;
  LuaBinding& operator=(const LuaBinding&) = delete;

  lua_State* State() const { return m_state; }
  // The LuaState this binding belongs to (null for a bare lua_State).
  LuaState* Owner() const { return m_owner; }

  // Registers a class under `name` (its static functions live in the global table `name`), or
  // returns the existing registration of `type`. `rtti` lets objects of a base pointer type be
  // pushed as this class when that is their dynamic type.
  LuaClassInfo& RegisterClass(const void* type, std::string_view name,
                              const std::type_info* rtti = nullptr);
  const LuaClassInfo* FindClass(const void* type) const;
  const LuaClassInfo* FindClassByName(std::string_view name) const;

  void AddMethod(LuaClassInfo& cls, std::string_view name, std::unique_ptr<LuaThunk> thunk);
  void AddGetter(LuaClassInfo& cls, std::string_view name, std::unique_ptr<LuaThunk> thunk);
  void AddSetter(LuaClassInfo& cls, std::string_view name, std::unique_ptr<LuaThunk> thunk);
  void AddStatic(LuaClassInfo& cls, std::string_view name, std::unique_ptr<LuaThunk> thunk);
  void AddStaticGetter(LuaClassInfo& cls, std::string_view name, std::unique_ptr<LuaThunk> thunk);
  void AddStaticSetter(LuaClassInfo& cls, std::string_view name, std::unique_ptr<LuaThunk> thunk);
  // A metamethod of the class's objects ("__add", "__eq", ...): a C function that receives the
  // operands as Lua passes them, and this binding as FromUpvalue(L).
  void AddMetamethod(LuaClassInfo& cls, std::string_view name, int (*fn)(lua_State*));
  static LuaBinding& FromUpvalue(lua_State* L);
  // Makes `cls` a subclass of `base`: base's members (registered so far) become its members
  // unless it has its own, and a `cls` object passes where a `base` is expected.
  void AddBase(LuaClassInfo& cls, const LuaClassInfo& base, std::function<void*(void*)> cast);

  // A read-only global table of named integers (an enum).
  void AddEnum(std::string_view name, const std::vector<std::pair<std::string, int64_t>>& values);

  // Pushes the object as userdata of its class (of its dynamic class when that is registered),
  // nil for a null pointer. Pushes nil and returns false when the class is not registered.
  bool PushObject(lua_State* L, const LuaObject& object);
  template <typename T>
  bool Push(lua_State* L, T* object) {
    return PushObject(L, LuaObject::Of(object));
  }
  // Pushes a copy of a value of a registered class (trivially copyable: vectors, handles).
  bool PushCopy(lua_State* L, const void* type, const void* value, size_t size, size_t align);
  // Pushes a new object of a registered class that the script owns (a clone, a parsed record):
  // `destroy` frees it when the script lets the userdata go. Takes the object even when the
  // class is not registered (then it is freed at once and nil is pushed).
  bool PushOwned(lua_State* L, const void* type, void* object, void (*destroy)(void*));

  // Pushes a C++ function owned by the Lua value (freed when the script lets it go).
  void PushCallable(lua_State* L, std::unique_ptr<LuaThunk> thunk);

  // What the value at `index` is as an object of class `type` (null type: any bound class).
  ObjectCheck CheckObject(lua_State* L, int index, const void* type, void** out) const;
  template <typename T>
  T* To(lua_State* L, int index) const {
    void* out = nullptr;
    CheckObject(L, index, LuaTypeTag<std::remove_cv_t<T>>::Get(), &out);
    return static_cast<T*>(out);
  }
  // A live object of a LuaValue as the class `type` (itself or a base), or null.
  void* Cast(const LuaObject& object, const void* type) const;
  template <typename T>
  T* Cast(const LuaValue& value) const {
    const auto* object = std::get_if<LuaObject>(&value);
    return object ? static_cast<T*>(Cast(*object, LuaTypeTag<std::remove_cv_t<T>>::Get()))
                  : nullptr;
  }
  // The value at `index` for error messages: "number", "Counter", "destroyed Counter".
  std::string Describe(lua_State* L, int index) const;
  // The name a class is registered under ("?" when it is not).
  std::string_view ClassName(const void* type) const;

  void PushValue(lua_State* L, const LuaValue& value);
  // The value at `index`; tables, functions and foreign or destroyed userdata give nil.
  LuaValue ToValue(lua_State* L, int index) const;

  // Used by thunks: the fault of the call that is running.
  void SetError(std::string text) { m_error = std::move(text); }

  // A script's subscription to a C++ event source, kept so that it can be undone by passing
  // the same function again. The listener the source keeps owns `function`; the record only
  // watches it, so a subscription whose source is gone (with its listeners) is never matched.
  struct Subscription {
    const void* source = nullptr;
    int64_t key = 0;
    uint64_t id = 0;
    std::weak_ptr<LuaFunction> function;
  };
  void AddSubscription(const void* source, int64_t key, uint64_t id,
                       const std::shared_ptr<LuaFunction>& fn);
  // Removes and returns the id of the subscription of `fn` to (source, key), 0 when none.
  uint64_t TakeSubscription(const void* source, int64_t key, const LuaFunction& fn);
  void DropSubscription(const void* source, int64_t key, uint64_t id);

 private:
  enum class BoxKind : uint8_t { Tracked, Untracked, Value, Owned };
  struct Box {
    void* pointer;
    ObjectHandle handle;
    const LuaClassInfo* cls;
    BoxKind kind;
    void (*destroy)(void*);  // Owned: frees `pointer`
  };

  static int Trampoline(lua_State* L);
  static int OwnedTrampoline(lua_State* L);
  static int CollectOwned(lua_State* L);
  static int CollectBox(lua_State* L);
  static int RunThunk(lua_State* L, LuaThunk* thunk);
  static int Index(lua_State* L);
  static int NewIndex(lua_State* L);
  static int ToString(lua_State* L);
  static int StaticIndex(lua_State* L);
  static int StaticNewIndex(lua_State* L);
  static int EnumIndex(lua_State* L);
  static int EnumNewIndex(lua_State* L);
  static int EnumPairs(lua_State* L);
  static const Box* ToBox(lua_State* L, int index);
  // ToBox by the metatable's address, without a table look-up (the calls' hot path).
  const Box* BoxAt(lua_State* L, int index) const;
  static void* Resolve(const Box& box);

  void PushClosure(lua_State* L, std::unique_ptr<LuaThunk> thunk);
  void SetMember(int tableRef, std::string_view name, std::unique_ptr<LuaThunk> thunk);
  // Accessors are kept as light userdata and run by the metamethods directly, not as closures.
  void SetAccessor(int tableRef, std::string_view name, std::unique_ptr<LuaThunk> thunk);
  void RefreshMember(const LuaClassInfo& cls, std::string_view name);
  void RebuildMembers(const LuaClassInfo& cls);
  void BuildMetatable(LuaClassInfo& cls);
  const LuaClassInfo* ClassOf(const LuaObject& object, void** pointer) const;

  lua_State* m_state;
  LuaState* m_owner;
  int m_cache = -2;  // weak-valued table: object address -> userdata
  std::unordered_map<const void*, std::unique_ptr<LuaClassInfo>> m_classes;
  std::unordered_map<std::type_index, LuaClassInfo*> m_byRtti;
  // m_byRtti by the type_info's address: hashing a pointer is cheaper than hashing the type's
  // name. Filled on first use (a type may have more than one type_info object).
  mutable std::unordered_map<const std::type_info*, LuaClassInfo*> m_byRttiAddress;
  // Every class metatable's address: what tells our userdata from any other.
  std::unordered_map<const void*, const LuaClassInfo*> m_byMetatable;
  std::unordered_map<std::string, LuaClassInfo*> m_byName;
  std::vector<std::unique_ptr<LuaThunk>> m_thunks;
  std::vector<Subscription> m_subscriptions;
  size_t m_subscriptionSweep = 16;
  std::string m_error;
};

}  // namespace engine
