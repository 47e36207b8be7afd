#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/script/LuaHandles.h"
#include "engine/script/LuaThunk.h"
#include "engine/script/LuaValue.h"

struct lua_State;

namespace engine {

// A C++ class registered with a Lua state: its metatable and the tables of its members, kept in
// the registry.
struct LuaClassInfo {
  std::string name;
  const void* type = nullptr;
  int metatable = -2;  // registry refs (LUA_NOREF until registered)
  int methods = -2;
  int getters = -2;
  int setters = -2;
  int statics = -2;        // the global table of the class's static functions
  int staticGetters = -2;  // its read-only static properties
};

// The binding machinery of one Lua state: C++ classes exposed to scripts as userdata with
// methods and properties by name (see LuaClass for registering them), and non-owning object
// pointers pushed as userdata that hold a LuaHandles handle, never the pointer itself. A script
// that keeps an object past its destruction gets a Lua error ("attempt to use a destroyed
// Counter") on its next use. Pushing the same live object twice gives the same userdata, so
// scripts can compare objects and key tables by them.
class LuaBinding {
 public:
  enum class ObjectCheck { Ok, Nil, NotObject, WrongType, Destroyed };

  explicit LuaBinding(lua_State* L);
  ~LuaBinding();
  LuaBinding(const LuaBinding&) = delete;
  LuaBinding& operator=(const LuaBinding&) = delete;

  lua_State* State() const { return m_state; }

  // Registers a class under `name` (its static functions live in the global table `name`), or
  // returns the existing registration of `type`.
  LuaClassInfo& RegisterClass(const void* type, std::string_view name);
  const LuaClassInfo* FindClass(const void* type) const;

  void AddMethod(LuaClassInfo& cls, std::string_view name, std::unique_ptr<LuaThunk> thunk);
  void AddGetter(LuaClassInfo& cls, std::string_view name, std::unique_ptr<LuaThunk> thunk);
  void AddSetter(LuaClassInfo& cls, std::string_view name, std::unique_ptr<LuaThunk> thunk);
  void AddStatic(LuaClassInfo& cls, std::string_view name, std::unique_ptr<LuaThunk> thunk);
  void AddStaticGetter(LuaClassInfo& cls, std::string_view name, std::unique_ptr<LuaThunk> thunk);

  // Pushes the object as userdata of its class, nil for a null pointer. Pushes nil and returns
  // false when the class is not registered.
  bool PushObject(lua_State* L, LuaObject object);
  template <typename T>
  bool Push(lua_State* L, T* object) {
    return PushObject(L, LuaObject::Of(object));
  }

  // What the value at `index` is as an object of class `type` (null type: any bound class).
  ObjectCheck CheckObject(lua_State* L, int index, const void* type, void** out) const;
  template <typename T>
  T* To(lua_State* L, int index) const {
    void* out = nullptr;
    CheckObject(L, index, LuaTypeTag<std::remove_cv_t<T>>::Get(), &out);
    return static_cast<T*>(out);
  }
  // The value at `index` for error messages: "number", "Counter", "destroyed Counter".
  std::string Describe(lua_State* L, int index) const;
  // The name a class is registered under ("?" when it is not).
  std::string_view ClassName(const void* type) const;

  void PushValue(lua_State* L, const LuaValue& value);
  // The value at `index`; tables, functions and foreign or destroyed userdata give nil.
  LuaValue ToValue(lua_State* L, int index) const;

  // Used by thunks: the result of the call that is running, or its fault.
  void SetResult(LuaValue value) { m_result = std::move(value); }
  void SetError(std::string text) { m_error = std::move(text); }

 private:
  struct Box {
    LuaHandles::Handle handle;
    const LuaClassInfo* cls;
  };

  static int Trampoline(lua_State* L);
  static int Index(lua_State* L);
  static int NewIndex(lua_State* L);
  static int ToString(lua_State* L);
  static int StaticIndex(lua_State* L);
  static const Box* ToBox(lua_State* L, int index);

  void PushClosure(lua_State* L, std::unique_ptr<LuaThunk> thunk);
  void SetMember(int tableRef, std::string_view name, std::unique_ptr<LuaThunk> thunk);
  void BuildMetatable(LuaClassInfo& cls);

  lua_State* m_state;
  int m_cache = -2;  // weak-valued table: handle slot -> userdata
  std::unordered_map<const void*, std::unique_ptr<LuaClassInfo>> m_classes;
  std::vector<std::unique_ptr<LuaThunk>> m_thunks;
  LuaValue m_result;
  std::string m_error;
};

}  // namespace engine
