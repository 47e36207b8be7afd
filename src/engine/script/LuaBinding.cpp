#include "engine/script/LuaBinding.h"

#include <lua.hpp>

namespace engine {

namespace {

// Key of the class record in each bound metatable (scripts cannot reach it: the metatables are
// protected by __metatable).
const char kClassKey = 0;

void PushString(lua_State* L, std::string_view text) {
  lua_pushlstring(L, text.data(), text.size());
}

int NewRef(lua_State* L) {
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Pushes "<chunk>:<line>: " of the nearest script frame (a setter runs below a C metamethod,
// so the direct caller is not always the script), or "" when there is none.
void PushScriptWhere(lua_State* L) {
  lua_Debug ar;
  for (int level = 1; lua_getstack(L, level, &ar); ++level) {
    lua_getinfo(L, "Sl", &ar);
    if (ar.currentline > 0) {
      lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
      return;
    }
  }
  lua_pushliteral(L, "");
}

}  // namespace

LuaBinding::LuaBinding(lua_State* L) : m_state(L) {
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  m_cache = NewRef(L);
}

// The Lua state is closed before the binding goes, so nothing here talks to it.
LuaBinding::~LuaBinding() = default;

LuaClassInfo& LuaBinding::RegisterClass(const void* type, std::string_view name) {
  auto it = m_classes.find(type);
  if (it != m_classes.end()) return *it->second;
  auto info = std::make_unique<LuaClassInfo>();
  info->name = std::string(name);
  info->type = type;
  lua_State* L = m_state;
  lua_newtable(L);
  info->methods = NewRef(L);
  lua_newtable(L);
  info->getters = NewRef(L);
  lua_newtable(L);
  info->setters = NewRef(L);
  lua_newtable(L);
  info->staticGetters = NewRef(L);
  lua_newtable(L);
  lua_newtable(L);  // its metatable: static properties, else an error
  lua_rawgeti(L, LUA_REGISTRYINDEX, info->staticGetters);
  lua_pushlightuserdata(L, info.get());
  lua_pushcclosure(L, &LuaBinding::StaticIndex, 2);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  info->statics = NewRef(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_insert(L, -2);
  PushString(L, name);
  lua_insert(L, -2);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  BuildMetatable(*info);
  LuaClassInfo& ref = *info;
  m_classes.emplace(type, std::move(info));
  return ref;
}

void LuaBinding::BuildMetatable(LuaClassInfo& cls) {
  lua_State* L = m_state;
  lua_newtable(L);
  lua_pushlightuserdata(L, const_cast<char*>(&kClassKey));
  lua_pushlightuserdata(L, &cls);
  lua_rawset(L, -3);
  PushString(L, cls.name);
  lua_setfield(L, -2, "__name");
  PushString(L, cls.name);
  lua_setfield(L, -2, "__metatable");
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.methods);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.getters);
  lua_pushlightuserdata(L, &cls);
  lua_pushcclosure(L, &LuaBinding::Index, 3);
  lua_setfield(L, -2, "__index");
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.setters);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.methods);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.getters);
  lua_pushlightuserdata(L, &cls);
  lua_pushcclosure(L, &LuaBinding::NewIndex, 4);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, &LuaBinding::ToString);
  lua_setfield(L, -2, "__tostring");
  cls.metatable = NewRef(L);
}

const LuaClassInfo* LuaBinding::FindClass(const void* type) const {
  auto it = m_classes.find(type);
  return it == m_classes.end() ? nullptr : it->second.get();
}

std::string_view LuaBinding::ClassName(const void* type) const {
  const LuaClassInfo* cls = FindClass(type);
  return cls ? std::string_view(cls->name) : std::string_view("?");
}

void LuaBinding::PushClosure(lua_State* L, std::unique_ptr<LuaThunk> thunk) {
  lua_pushlightuserdata(L, thunk.get());
  lua_pushcclosure(L, &LuaBinding::Trampoline, 1);
  m_thunks.push_back(std::move(thunk));
}

void LuaBinding::SetMember(int tableRef, std::string_view name, std::unique_ptr<LuaThunk> thunk) {
  lua_State* L = m_state;
  lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
  PushString(L, name);
  PushClosure(L, std::move(thunk));
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void LuaBinding::AddMethod(LuaClassInfo& cls, std::string_view name,
                           std::unique_ptr<LuaThunk> thunk) {
  SetMember(cls.methods, name, std::move(thunk));
}

void LuaBinding::AddGetter(LuaClassInfo& cls, std::string_view name,
                           std::unique_ptr<LuaThunk> thunk) {
  SetMember(cls.getters, name, std::move(thunk));
}

void LuaBinding::AddSetter(LuaClassInfo& cls, std::string_view name,
                           std::unique_ptr<LuaThunk> thunk) {
  SetMember(cls.setters, name, std::move(thunk));
}

void LuaBinding::AddStatic(LuaClassInfo& cls, std::string_view name,
                           std::unique_ptr<LuaThunk> thunk) {
  SetMember(cls.statics, name, std::move(thunk));
}

void LuaBinding::AddStaticGetter(LuaClassInfo& cls, std::string_view name,
                                 std::unique_ptr<LuaThunk> thunk) {
  SetMember(cls.staticGetters, name, std::move(thunk));
}

bool LuaBinding::PushObject(lua_State* L, LuaObject object) {
  if (object.pointer == nullptr) {
    lua_pushnil(L);
    return true;
  }
  const LuaClassInfo* cls = FindClass(object.type);
  if (cls == nullptr) {
    lua_pushnil(L);
    return false;
  }
  const LuaHandles::Handle handle = LuaHandles::Acquire(object.pointer);
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_cache);
  lua_rawgeti(L, -1, static_cast<lua_Integer>(handle.slot));
  const Box* cached = ToBox(L, -1);
  if (cached != nullptr && cached->cls == cls && cached->handle.generation == handle.generation) {
    lua_remove(L, -2);
    return true;
  }
  lua_pop(L, 1);
  auto* box = static_cast<Box*>(lua_newuserdatauv(L, sizeof(Box), 0));
  box->handle = handle;
  box->cls = cls;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, static_cast<lua_Integer>(handle.slot));
  lua_remove(L, -2);
  return true;
}

const LuaBinding::Box* LuaBinding::ToBox(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
  if (!lua_getmetatable(L, index)) return nullptr;
  lua_pushlightuserdata(L, const_cast<char*>(&kClassKey));
  const bool ours = lua_rawget(L, -2) == LUA_TLIGHTUSERDATA;
  lua_pop(L, 2);
  return ours ? static_cast<const Box*>(lua_touserdata(L, index)) : nullptr;
}

LuaBinding::ObjectCheck LuaBinding::CheckObject(lua_State* L, int index, const void* type,
                                                void** out) const {
  *out = nullptr;
  if (lua_isnoneornil(L, index)) return ObjectCheck::Nil;
  const Box* box = ToBox(L, index);
  if (box == nullptr) return ObjectCheck::NotObject;
  if (type != nullptr && box->cls->type != type) return ObjectCheck::WrongType;
  void* object = LuaHandles::Resolve(box->handle);
  if (object == nullptr) return ObjectCheck::Destroyed;
  *out = object;
  return ObjectCheck::Ok;
}

std::string LuaBinding::Describe(lua_State* L, int index) const {
  const Box* box = ToBox(L, index);
  if (box == nullptr) return luaL_typename(L, index);
  if (LuaHandles::Resolve(box->handle) == nullptr) return "destroyed " + box->cls->name;
  return box->cls->name;
}

void LuaBinding::PushValue(lua_State* L, const LuaValue& value) {
  switch (value.index()) {
    case 1:
      lua_pushboolean(L, std::get<bool>(value));
      break;
    case 2:
      lua_pushinteger(L, static_cast<lua_Integer>(std::get<int64_t>(value)));
      break;
    case 3:
      lua_pushnumber(L, std::get<double>(value));
      break;
    case 4:
      PushString(L, std::get<std::string>(value));
      break;
    case 5:
      PushObject(L, std::get<LuaObject>(value));
      break;
    default:
      lua_pushnil(L);
      break;
  }
}

LuaValue LuaBinding::ToValue(lua_State* L, int index) const {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      return static_cast<bool>(lua_toboolean(L, index));
    case LUA_TNUMBER:
      if (lua_isinteger(L, index)) return static_cast<int64_t>(lua_tointeger(L, index));
      return static_cast<double>(lua_tonumber(L, index));
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      return std::string(text, length);
    }
    case LUA_TUSERDATA: {
      void* object = nullptr;
      if (CheckObject(L, index, nullptr, &object) != ObjectCheck::Ok) return {};
      return LuaObject{object, ToBox(L, index)->cls->type};
    }
    default:
      return {};
  }
}

// Runs a thunk. No C++ object with a destructor is alive here when a Lua error is raised.
int LuaBinding::Trampoline(lua_State* L) {
  auto* thunk = static_cast<LuaThunk*>(lua_touserdata(L, lua_upvalueindex(1)));
  LuaBinding& binding = thunk->Binding();
  const int results = thunk->Invoke(L);
  if (results < 0) {
    PushScriptWhere(L);
    lua_pushstring(L, binding.m_error.c_str());
    lua_concat(L, 2);
    return lua_error(L);
  }
  if (results > 0) {
    binding.PushValue(L, binding.m_result);
    binding.m_result = std::monostate{};
  }
  return results;
}

// __index(object, key): a method, else a property getter, else an error.
int LuaBinding::Index(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL) {
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
  }
  const auto* cls = static_cast<const LuaClassInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
  return luaL_error(L, "%s has no member '%s'", cls->name.c_str(), luaL_tolstring(L, 2, nullptr));
}

// __newindex(object, key, value): a property setter, else an error.
int LuaBinding::NewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 0);
    return 0;
  }
  lua_pop(L, 1);
  const auto* cls = static_cast<const LuaClassInfo*>(lua_touserdata(L, lua_upvalueindex(4)));
  const char* key = luaL_tolstring(L, 2, nullptr);
  lua_pushvalue(L, 2);
  const bool method = lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL;
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  const bool getter = lua_rawget(L, lua_upvalueindex(3)) != LUA_TNIL;
  lua_pop(L, 1);
  if (method || getter) return luaL_error(L, "%s.%s is read-only", cls->name.c_str(), key);
  return luaL_error(L, "%s has no member '%s'", cls->name.c_str(), key);
}

// __index(classTable, key) of a class's global table: a static property, else an error.
int LuaBinding::StaticIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
    lua_call(L, 0, 1);
    return 1;
  }
  const auto* cls = static_cast<const LuaClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  return luaL_error(L, "%s has no static member '%s'", cls->name.c_str(),
                    luaL_tolstring(L, 2, nullptr));
}

int LuaBinding::ToString(lua_State* L) {
  const Box* box = ToBox(L, 1);
  if (box == nullptr) return luaL_error(L, "not a bound object");
  void* object = LuaHandles::Resolve(box->handle);
  if (object == nullptr)
    lua_pushfstring(L, "%s (destroyed)", box->cls->name.c_str());
  else
    lua_pushfstring(L, "%s: %p", box->cls->name.c_str(), object);
  return 1;
}

}  // namespace engine
