/*
 * Exposes C++ classes to Lua: a class gets a record, registry tables for its members and a
 * protected metatable, and an object travels in a userdata box that names its class. Registration
 * fills the tables, with bases completed before derived classes. A script access enters Index or
 * NewIndex, finds a thunk and runs it through RunThunk. PushObject, PushCopy and PushOwned make
 * boxes; CheckObject turns them back into typed pointers. Lua holds raw pointers to records and
 * thunks, so the binding must outlive the state.
 */
#include "engine/script/LuaBinding.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>

#include "engine/script/LuaFunction.h"

namespace engine {

namespace {

// Key of the class record in each bound metatable (scripts cannot reach it: the metatables are
// protected by __metatable).
const char kClassKey = 0;

// Passes the length, so the view needs no terminating zero and may contain zeros.
void PushString(lua_State* L, std::string_view text) {
  lua_pushlstring(L, text.data(), text.size());
}

// Pops the value on top of the stack; the returned reference keeps it alive in the registry.
int NewRef(lua_State* L) {
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Pushes "<chunk>:<line>: " of the nearest script frame (a setter runs below a C metamethod,
// so the direct caller is not always the script), or "" when there is none.
void PushScriptWhere(lua_State* L) {
  // Level 0 is the running C function, so the search starts at 1. C functions report currentline
  // as -1 and are passed over; a script frame gives a prefix such as "main.lua:12: ".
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

// The cache maps object addresses to boxes. Its "v" mode makes the values weak: without it, each
// pushed object's box would stay in memory for as long as the state lives.
LuaBinding::LuaBinding(lua_State* L, LuaState* owner) : m_state(L), m_owner(owner) {
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  m_cache = NewRef(L);
}

// The Lua state is closed before the binding goes, so nothing here talks to it.
LuaBinding::~LuaBinding() = default;

// The type tag's address identifies the class. A second registration returns the existing record
// and ignores the new name, so several places can safely extend one class.
LuaClassInfo& LuaBinding::RegisterClass(const void* type, std::string_view name,
                                        const std::type_info* rtti) {
  auto it = m_classes.find(type);
  if (it != m_classes.end()) return *it->second;
  auto info = std::make_unique<LuaClassInfo>();
  // The lookup maps keep raw pointers to the record. They stay valid when the unique_ptr moves
  // into m_classes below, since the record itself does not move.
  if (rtti != nullptr) m_byRtti.emplace(std::type_index(*rtti), info.get());
  m_byName.emplace(std::string(name), info.get());
  info->name = std::string(name);
  info->type = type;
  lua_State* L = m_state;
  // The tables start empty and are filled later by the Add functions. The closures built below
  // hold the same tables, so they see later additions without being rebuilt.
  lua_newtable(L);
  info->methods = NewRef(L);
  lua_newtable(L);
  info->getters = NewRef(L);
  lua_newtable(L);
  info->setters = NewRef(L);
  lua_newtable(L);
  info->members = NewRef(L);
  lua_newtable(L);
  info->staticGetters = NewRef(L);
  lua_newtable(L);
  info->staticSetters = NewRef(L);
  lua_newtable(L);
  lua_newtable(L);  // its metatable: static properties, else an error
  // Upvalues of StaticIndex: 1 is the static getters, 2 the class. The function reads them by
  // number, so the push order is part of the contract.
  lua_rawgeti(L, LUA_REGISTRYINDEX, info->staticGetters);
  lua_pushlightuserdata(L, info.get());
  lua_pushcclosure(L, &LuaBinding::StaticIndex, 2);
  lua_setfield(L, -2, "__index");
  // Upvalues of StaticNewIndex: 1 is the static setters, 2 the static getters, 3 the class.
  lua_rawgeti(L, LUA_REGISTRYINDEX, info->staticSetters);
  lua_rawgeti(L, LUA_REGISTRYINDEX, info->staticGetters);
  lua_pushlightuserdata(L, info.get());
  lua_pushcclosure(L, &LuaBinding::StaticNewIndex, 3);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  // NewRef pops one copy for the record; the other becomes the global below.
  lua_pushvalue(L, -1);
  info->statics = NewRef(L);
  // The two inserts reorder the stack to globals, name, class table, as lua_rawset expects. A raw
  // write also bypasses a metatable on the globals.
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_insert(L, -2);
  PushString(L, name);
  lua_insert(L, -2);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  // Needs the references for members, methods, getters and setters, so it comes after they have
  // been made.
  BuildMetatable(*info);
  // Taken before the move, which leaves info null.
  LuaClassInfo& ref = *info;
  m_classes.emplace(type, std::move(info));
  return ref;
}

// Builds the metatable shared by the boxes of one class. Expects the record's table references to
// be set, and sets its metatable reference last.
void LuaBinding::BuildMetatable(LuaClassInfo& cls) {
  lua_State* L = m_state;
  lua_newtable(L);
  // This entry marks the metatable as one of ours; ToBox looks for it before treating a userdata
  // as a Box.
  lua_pushlightuserdata(L, const_cast<char*>(&kClassKey));
  lua_pushlightuserdata(L, &cls);
  lua_rawset(L, -3);
  PushString(L, cls.name);
  lua_setfield(L, -2, "__name");
  // With __metatable set, getmetatable in a script returns the class name and setmetatable raises
  // an error.
  PushString(L, cls.name);
  lua_setfield(L, -2, "__metatable");
  // Upvalues of Index: 1 is the merged members table, 2 the class.
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.members);
  lua_pushlightuserdata(L, &cls);
  lua_pushcclosure(L, &LuaBinding::Index, 2);
  lua_setfield(L, -2, "__index");
  // Upvalues of NewIndex: 1 is the setters, 2 the methods, 3 the getters, 4 the class. Methods and
  // getters serve to choose the error text.
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.setters);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.methods);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.getters);
  lua_pushlightuserdata(L, &cls);
  lua_pushcclosure(L, &LuaBinding::NewIndex, 4);
  lua_setfield(L, -2, "__newindex");
  // These two need no upvalues, as the box names its class. AddMetamethod may replace __tostring,
  // as the vector types do.
  lua_pushcfunction(L, &LuaBinding::ToString);
  lua_setfield(L, -2, "__tostring");
  // Must be in place before a box gets this metatable: Lua marks a userdata for finalization at
  // that moment, and only if __gc is present.
  lua_pushcfunction(L, &LuaBinding::CollectBox);
  lua_setfield(L, -2, "__gc");
  // BoxAt recognizes boxes by this address. The registry reference keeps the table alive, so the
  // address is not reused for another table.
  m_byMetatable.emplace(lua_topointer(L, -1), &cls);
  cls.metatable = NewRef(L);
}

// Returns null for a type that was not registered; PushObject, PushCopy and PushOwned push nil in
// that case.
const LuaClassInfo* LuaBinding::FindClass(const void* type) const {
  auto it = m_classes.find(type);
  return it == m_classes.end() ? nullptr : it->second.get();
}

const LuaClassInfo* LuaBinding::FindClassByName(std::string_view name) const {
  auto it = m_byName.find(std::string(name));
  return it == m_byName.end() ? nullptr : it->second;
}

std::string_view LuaBinding::ClassName(const void* type) const {
  const LuaClassInfo* cls = FindClass(type);
  return cls ? std::string_view(cls->name) : std::string_view("?");
}

// Lua gets the raw pointer and m_thunks keeps the object. A member that is replaced later leaves
// its old thunk there, so a script still holding the old function can call it.
void LuaBinding::PushClosure(lua_State* L, std::unique_ptr<LuaThunk> thunk) {
  lua_pushlightuserdata(L, thunk.get());
  lua_pushcclosure(L, &LuaBinding::Trampoline, 1);
  m_thunks.push_back(std::move(thunk));
}

// Stores a callable function under the name, for methods and static functions. Accessors go
// through SetAccessor instead.
void LuaBinding::SetMember(int tableRef, std::string_view name, std::unique_ptr<LuaThunk> thunk) {
  lua_State* L = m_state;
  lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
  PushString(L, name);
  PushClosure(L, std::move(thunk));
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// Stores the thunk as light userdata, not as a function. Index and its relatives tell a property
// from a method by that type and run the thunk directly.
void LuaBinding::SetAccessor(int tableRef, std::string_view name,
                             std::unique_ptr<LuaThunk> thunk) {
  lua_State* L = m_state;
  lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
  PushString(L, name);
  lua_pushlightuserdata(L, thunk.get());
  lua_rawset(L, -3);
  lua_pop(L, 1);
  m_thunks.push_back(std::move(thunk));
}

// members[name] = methods[name], else getters[name].
void LuaBinding::RefreshMember(const LuaClassInfo& cls, std::string_view name) {
  // Merging the two tables lets Index do a single lookup. A method hides a getter of the same
  // name, and if neither exists the nil written here removes the entry.
  lua_State* L = m_state;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.members);
  PushString(L, name);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.methods);
  lua_pushvalue(L, -2);
  if (lua_rawget(L, -2) == LUA_TNIL) {
    // Drops the nil and the methods table, leaving the members table and the name for the second
    // lookup.
    lua_pop(L, 2);
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.getters);
    lua_pushvalue(L, -2);
    lua_rawget(L, -2);
  }
  lua_remove(L, -2);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// Merges everything at once after AddBase has changed many names. Existing entries are overwritten
// but not cleared, so this suits added members, not removed ones.
void LuaBinding::RebuildMembers(const LuaClassInfo& cls) {
  lua_State* L = m_state;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.members);
  for (int source : {cls.getters, cls.methods}) {  // methods last: they win
    lua_rawgeti(L, LUA_REGISTRYINDEX, source);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      // Duplicates the key beneath the value: lua_rawset consumes one copy and lua_next needs the
      // other to continue.
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, -5);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

void LuaBinding::AddMethod(LuaClassInfo& cls, std::string_view name,
                           std::unique_ptr<LuaThunk> thunk) {
  SetMember(cls.methods, name, std::move(thunk));
  RefreshMember(cls, name);
}

void LuaBinding::AddGetter(LuaClassInfo& cls, std::string_view name,
                           std::unique_ptr<LuaThunk> thunk) {
  SetAccessor(cls.getters, name, std::move(thunk));
  RefreshMember(cls, name);
}

// No RefreshMember here, because members serves reads and NewIndex looks into the setters table
// directly.
void LuaBinding::AddSetter(LuaClassInfo& cls, std::string_view name,
                           std::unique_ptr<LuaThunk> thunk) {
  SetAccessor(cls.setters, name, std::move(thunk));
}

// The function goes into the class's global table itself, so Lua finds it without StaticIndex, and
// a script can replace it by assignment.
void LuaBinding::AddStatic(LuaClassInfo& cls, std::string_view name,
                           std::unique_ptr<LuaThunk> thunk) {
  SetMember(cls.statics, name, std::move(thunk));
}

// Kept outside the class table, so that reading the name misses there and reaches StaticIndex. A
// static function of the same name would hide the getter.
void LuaBinding::AddStaticGetter(LuaClassInfo& cls, std::string_view name,
                                 std::unique_ptr<LuaThunk> thunk) {
  SetAccessor(cls.staticGetters, name, std::move(thunk));
}

void LuaBinding::AddStaticSetter(LuaClassInfo& cls, std::string_view name,
                                 std::unique_ptr<LuaThunk> thunk) {
  SetAccessor(cls.staticSetters, name, std::move(thunk));
}

// Gives fn the binding as its first upvalue, where FromUpvalue expects it. An entry of the same
// name is replaced, including those BuildMetatable made.
void LuaBinding::AddMetamethod(LuaClassInfo& cls, std::string_view name, int (*fn)(lua_State*)) {
  lua_State* L = m_state;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.metatable);
  PushString(L, name);
  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, fn, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// Valid only inside a function registered through AddMetamethod; elsewhere upvalue 1 is something
// else.
LuaBinding& LuaBinding::FromUpvalue(lua_State* L) {
  return *static_cast<LuaBinding*>(lua_touserdata(L, lua_upvalueindex(1)));
}

namespace {

// Copies the entries of table `from` missing in table `to` (registry refs).
void CopyMissing(lua_State* L, int from, int to) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, to);
  lua_rawgeti(L, LUA_REGISTRYINDEX, from);
  lua_pushnil(L);
  // For a key K, to[K] is looked up first. If absent, the key is duplicated and the value stored;
  // otherwise lookup and value are popped. Both branches leave just K on top for lua_next.
  while (lua_next(L, -2) != 0) {
    lua_pushvalue(L, -2);
    if (lua_rawget(L, -5) == LUA_TNIL) {
      lua_pop(L, 1);
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, -5);
    } else {
      lua_pop(L, 2);
    }
  }
  lua_pop(L, 2);
}

}  // namespace

// Copies the base's members as they are now, so later additions to the base do not reach the
// derived class. Entries the class already has win over the base's. Metamethods and static members
// are not inherited.
void LuaBinding::AddBase(LuaClassInfo& cls, const LuaClassInfo& base,
                         std::function<void*(void*)> cast) {
  lua_State* L = m_state;
  CopyMissing(L, base.methods, cls.methods);
  CopyMissing(L, base.getters, cls.getters);
  CopyMissing(L, base.setters, cls.setters);
  RebuildMembers(cls);
  // The list is kept flat, so CheckObject finds a distant ancestor in one loop. For Button it
  // holds Selectable, then the bases of Selectable.
  cls.bases.push_back({base.type, cast});
  for (const LuaClassInfo::Base& further : base.bases) {
    auto up = further.cast;
    // Casts are chained because a base part may lie at another address than the object: Button
    // goes to Selectable by cast, then to Component by up. Both are captured by copy, so they do
    // not depend on the base's vector.
    cls.bases.push_back({further.type, [cast, up](void* p) { return up(cast(p)); }});
  }
}

// The global is an empty proxy and the values sit in a separate table behind its metatable.
// Because the proxy lacks even the valid names, reads reach EnumIndex and assignments reach
// EnumNewIndex.
void LuaBinding::AddEnum(std::string_view name,
                         const std::vector<std::pair<std::string, int64_t>>& values) {
  lua_State* L = m_state;
  lua_pushglobaltable(L);
  PushString(L, name);
  lua_newtable(L);  // the proxy scripts see
  lua_newtable(L);  // its metatable
  lua_newtable(L);  // the values
  for (const auto& [key, value] : values) {
    lua_pushinteger(L, static_cast<lua_Integer>(value));
    lua_setfield(L, -2, key.c_str());
  }
  // The values table is needed twice: this copy goes to EnumIndex, and the one left on the stack
  // becomes the first upvalue of EnumPairs.
  lua_pushvalue(L, -1);
  PushString(L, name);
  lua_pushcclosure(L, &LuaBinding::EnumIndex, 2);
  lua_setfield(L, -3, "__index");
  lua_getglobal(L, "next");  // the library's own, whatever scripts later do to the global
  lua_pushcclosure(L, &LuaBinding::EnumPairs, 2);
  lua_setfield(L, -2, "__pairs");
  PushString(L, name);
  lua_pushcclosure(L, &LuaBinding::EnumNewIndex, 1);
  lua_setfield(L, -2, "__newindex");
  PushString(L, name);
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// A misspelled name raises an error instead of giving nil: LoopType.Yoyoo reports "LoopType has no
// value 'Yoyoo'".
int LuaBinding::EnumIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  return luaL_error(L, "%s has no value '%s'", lua_tostring(L, lua_upvalueindex(2)),
                    luaL_tolstring(L, 2, nullptr));
}

int LuaBinding::EnumNewIndex(lua_State* L) {
  return luaL_error(L, "%s is read-only", lua_tostring(L, lua_upvalueindex(1)));
}

// pairs(Enum): next over the values table.
int LuaBinding::EnumPairs(lua_State* L) {
  // pairs expects three results: the iterator function, the table to walk and the starting key.
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushnil(L);
  return 3;
}

// Finds the most derived registered class, so a Button held as a Component still appears as a
// Button. If the dynamic type is unknown, the static type is used. Pointer and class are chosen
// together, because the two types may see the object at different addresses.
const LuaClassInfo* LuaBinding::ClassOf(const LuaObject& object, void** pointer) const {
  if (object.dynamicType != nullptr && object.dynamicPointer != nullptr) {
    auto known = m_byRttiAddress.find(object.dynamicType);
    if (known != m_byRttiAddress.end()) {
      *pointer = object.dynamicPointer;
      return known->second;
    }
    // One type can have several type_info objects, for example across shared libraries, so the
    // address lookup may miss although the type is known. The slower comparison settles it and the
    // new address is remembered.
    auto it = m_byRtti.find(std::type_index(*object.dynamicType));
    if (it != m_byRtti.end()) {
      m_byRttiAddress.emplace(object.dynamicType, it->second);
      *pointer = object.dynamicPointer;
      return it->second;
    }
  }
  *pointer = object.pointer;
  return FindClass(object.type);
}

// Pushes exactly one value. A null pointer is a legitimate nil and returns true; false means that
// the class is not registered.
bool LuaBinding::PushObject(lua_State* L, const LuaObject& object) {
  if (object.pointer == nullptr) {
    lua_pushnil(L);
    return true;
  }
  void* pointer = nullptr;
  const LuaClassInfo* cls = ClassOf(object, &pointer);
  if (cls == nullptr) {
    lua_pushnil(L);
    return false;
  }
  // While its box is alive, the same object is pushed as the same userdata, so == and use as a
  // table key work in scripts.
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_cache);
  lua_pushlightuserdata(L, pointer);
  // The cache holds nothing but boxes that this function made.
  const Box* cached = lua_rawget(L, -2) == LUA_TUSERDATA
                          ? static_cast<const Box*>(lua_touserdata(L, -1))
                          : nullptr;
  // The address alone is not enough. A new object can reuse the memory of a destroyed one, which
  // the handle's generation reveals, and a part can share its owner's address, which the class
  // reveals.
  if (cached != nullptr && cached->cls == cls && cached->pointer == pointer &&
      cached->handle.index == object.handle.index &&
      cached->handle.generation == object.handle.generation) {
    lua_remove(L, -2);
    return true;
  }
  lua_pop(L, 1);
  auto* box = static_cast<Box*>(lua_newuserdatauv(L, sizeof(Box), 0));
  // The fields are complete before the metatable is set, since from then on __gc and other
  // metamethods may read the box.
  box->pointer = pointer;
  box->handle = object.handle;
  box->cls = cls;
  box->kind = object.Tracked() ? BoxKind::Tracked : BoxKind::Untracked;
  box->destroy = nullptr;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable);
  lua_setmetatable(L, -2);
  // Overwrites a stale entry for this address. Afterwards the cache table is removed from below,
  // leaving just the box.
  lua_pushlightuserdata(L, pointer);
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
  lua_remove(L, -2);
  return true;
}

// The value lives in the same userdata as its box. It is copied bytewise and no destructor runs
// for it, so the type must be trivially copyable. Copies are not cached: pushing one value twice
// gives two userdata, and == needs an __eq.
bool LuaBinding::PushCopy(lua_State* L, const void* type, const void* value, size_t size,
                          size_t align) {
  const LuaClassInfo* cls = FindClass(type);
  if (cls == nullptr) {
    lua_pushnil(L);
    return false;
  }
  // Rounds the box size up to the value's alignment: with a box of 40 bytes and an alignment of
  // 16, (40 + 15) / 16 * 16 = 48.
  const size_t offset = (sizeof(Box) + align - 1) / align * align;
  auto* box = static_cast<Box*>(lua_newuserdatauv(L, offset + size, 0));
  void* storage = reinterpret_cast<char*>(box) + offset;
  std::memcpy(storage, value, size);
  box->pointer = storage;
  box->handle = {};
  box->cls = cls;
  box->kind = BoxKind::Value;
  box->destroy = nullptr;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable);
  lua_setmetatable(L, -2);
  return true;
}

// Takes over the object in each case: if its class is not registered, it is destroyed at once, so
// the caller must not touch it after false. A null object gives nil and true.
bool LuaBinding::PushOwned(lua_State* L, const void* type, void* object, void (*destroy)(void*)) {
  const LuaClassInfo* cls = FindClass(type);
  if (cls == nullptr || object == nullptr) {
    if (object != nullptr) destroy(object);
    lua_pushnil(L);
    return object == nullptr;
  }
  auto* box = static_cast<Box*>(lua_newuserdatauv(L, sizeof(Box), 0));
  box->pointer = object;
  box->handle = {};
  box->cls = cls;
  box->kind = BoxKind::Owned;
  // CollectBox calls this when Lua collects the userdata.
  box->destroy = destroy;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable);
  lua_setmetatable(L, -2);
  return true;
}

// __gc of bound userdata: frees what the script owned; the rest belongs to C++.
int LuaBinding::CollectBox(lua_State* L) {
  // Clearing the pointer after destroy makes a second run harmless, and Resolve then reports the
  // box as destroyed.
  auto* box = const_cast<Box*>(ToBox(L, 1));
  if (box != nullptr && box->kind == BoxKind::Owned && box->pointer != nullptr) {
    box->destroy(box->pointer);
    box->pointer = nullptr;
  }
  return 0;
}

namespace {

// The address serves as the registry key; the value is irrelevant.
const char kOwnedThunkKey = 0;

}  // namespace

// For functions created at run time. Unlike PushClosure, which keeps its thunk in m_thunks, this
// hands the thunk to Lua: a userdata holds the pointer and __gc deletes it once the closure is
// collected.
void LuaBinding::PushCallable(lua_State* L, std::unique_ptr<LuaThunk> thunk) {
  auto** slot = static_cast<LuaThunk**>(lua_newuserdatauv(L, sizeof(LuaThunk*), 0));
  *slot = thunk.release();
  lua_pushlightuserdata(L, const_cast<char*>(&kOwnedThunkKey));
  // The metatable is shared by these userdata, so it is built on first use and kept in the
  // registry. Both paths leave it on top of the stack.
  if (lua_rawget(L, LUA_REGISTRYINDEX) == LUA_TNIL) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L, &LuaBinding::CollectOwned);
    lua_setfield(L, -2, "__gc");
    lua_pushliteral(L, "function");
    lua_setfield(L, -2, "__metatable");
    lua_pushlightuserdata(L, const_cast<char*>(&kOwnedThunkKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  lua_setmetatable(L, -2);
  lua_pushcclosure(L, &LuaBinding::OwnedTrampoline, 1);
}

// The slot is cleared after the delete, which OwnedTrampoline checks before running the thunk.
int LuaBinding::CollectOwned(lua_State* L) {
  auto** slot = static_cast<LuaThunk**>(lua_touserdata(L, 1));
  if (slot != nullptr) {
    delete *slot;
    *slot = nullptr;
  }
  return 0;
}

// Works without a binding, so the static metamethods can use it. Light userdata is excluded first,
// since it has no Box behind it.
const LuaBinding::Box* LuaBinding::ToBox(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
  if (!lua_getmetatable(L, index)) return nullptr;
  lua_pushlightuserdata(L, const_cast<char*>(&kClassKey));
  const bool ours = lua_rawget(L, -2) == LUA_TLIGHTUSERDATA;
  lua_pop(L, 2);
  return ours ? static_cast<const Box*>(lua_touserdata(L, index)) : nullptr;
}

// Recognizes boxes by metatable address, which saves the table lookup of ToBox and accepts only
// the classes of this binding.
const LuaBinding::Box* LuaBinding::BoxAt(lua_State* L, int index) const {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
  const void* metatable = lua_topointer(L, -1);
  lua_pop(L, 1);
  if (m_byMetatable.find(metatable) == m_byMetatable.end()) return nullptr;
  return static_cast<const Box*>(lua_touserdata(L, index));
}

// Tells the failures apart so callers can word their errors, and sets *out only on Ok. A null type
// accepts an object of whatever class. The class is compared before liveness is reported, so a
// destroyed object of the wrong class gives WrongType.
LuaBinding::ObjectCheck LuaBinding::CheckObject(lua_State* L, int index, const void* type,
                                                void** out) const {
  *out = nullptr;
  if (lua_isnoneornil(L, index)) return ObjectCheck::Nil;
  const Box* box = BoxAt(L, index);
  if (box == nullptr) return ObjectCheck::NotObject;
  void* object = Resolve(*box);
  if (type == nullptr || box->cls->type == type) {
    if (object == nullptr) return ObjectCheck::Destroyed;
    *out = object;
    return ObjectCheck::Ok;
  }
  for (const LuaClassInfo::Base& base : box->cls->bases) {
    if (base.type != type) continue;
    // Checked before the cast, which must not run on a null pointer.
    if (object == nullptr) return ObjectCheck::Destroyed;
    *out = base.cast(object);
    return ObjectCheck::Ok;
  }
  return ObjectCheck::WrongType;
}

// The counterpart of CheckObject for an object already taken off the Lua stack. It starts from
// object.type, the type that object.pointer belongs to, and not from the dynamic type.
void* LuaBinding::Cast(const LuaObject& object, const void* type) const {
  if (object.pointer == nullptr) return nullptr;
  if (object.Tracked() && !ObjectSlots::IsLive(object.handle)) return nullptr;
  if (object.type == type) return object.pointer;
  const LuaClassInfo* cls = FindClass(object.type);
  if (cls == nullptr) return nullptr;
  for (const LuaClassInfo::Base& base : cls->bases)
    if (base.type == type) return base.cast(object.pointer);
  return nullptr;
}

void* LuaBinding::Resolve(const Box& box) {
  // Liveness is known just for tracked boxes, through their handle. For the other kinds the stored
  // pointer is returned as it is.
  if (box.kind == BoxKind::Tracked && !ObjectSlots::IsLive(box.handle)) return nullptr;
  return box.pointer;
}

// Words a value for error messages: "Button", "destroyed Button", or the Lua type name if it is
// not one of our boxes.
std::string LuaBinding::Describe(lua_State* L, int index) const {
  const Box* box = BoxAt(L, index);
  if (box == nullptr) return luaL_typename(L, index);
  if (Resolve(*box) == nullptr) return "destroyed " + box->cls->name;
  return box->cls->name;
}

void LuaBinding::PushValue(lua_State* L, const LuaValue& value) {
  // The case numbers are positions in the LuaValue variant, so reordering its alternatives
  // requires changing them; otherwise std::get throws. An empty value takes the default branch and
  // becomes nil.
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
      // Lua's two number kinds are kept apart: 3 becomes an int64_t, 3.0 a double.
      if (lua_isinteger(L, index)) return static_cast<int64_t>(lua_tointeger(L, index));
      return static_cast<double>(lua_tonumber(L, index));
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      return std::string(text, length);
    }
    case LUA_TUSERDATA: {
      void* object = nullptr;
      // Accepts objects of whatever class, but a destroyed object or a foreign userdata becomes an
      // empty value, as tables and functions do below.
      if (CheckObject(L, index, nullptr, &object) != ObjectCheck::Ok) return {};
      const Box* box = BoxAt(L, index);
      LuaObject result;
      result.pointer = object;
      result.type = box->cls->type;
      // The handle goes along so that Cast can later notice that the object has been destroyed.
      result.handle = box->handle;
      return result;
    }
    default:
      return {};
  }
}

int LuaBinding::Trampoline(lua_State* L) {
  return RunThunk(L, static_cast<LuaThunk*>(lua_touserdata(L, lua_upvalueindex(1))));
}

int LuaBinding::OwnedTrampoline(lua_State* L) {
  auto** slot = static_cast<LuaThunk**>(lua_touserdata(L, lua_upvalueindex(1)));
  // The slot is null once CollectOwned has run, which can precede this call while the state is
  // being closed.
  if (*slot == nullptr) return luaL_error(L, "calling a released function");
  return RunThunk(L, *slot);
}

// Runs a thunk. No C++ object with a destructor is alive here when a Lua error is raised.
int LuaBinding::RunThunk(lua_State* L, LuaThunk* thunk) {
  LuaBinding& binding = thunk->Binding();
  const int results = thunk->Invoke(L);
  if (results < 0) {
    PushScriptWhere(L);
    lua_pushstring(L, binding.m_error.c_str());
    lua_concat(L, 2);
    return lua_error(L);
  }
  if (results > 0) thunk->PushResult(L);
  return results;
}

// __index(object, key): a method, else a property getter, else an error. The getter runs here,
// with the object as its first argument, rather than through a call of a closure.
int LuaBinding::Index(lua_State* L) {
  lua_pushvalue(L, 2);
  const int found = lua_rawget(L, lua_upvalueindex(1));
  if (found == LUA_TLIGHTUSERDATA) {
    auto* getter = static_cast<LuaThunk*>(lua_touserdata(L, -1));
    // The thunk's pointer is already in a local, so the stack can be cut to the object, the
    // getter's sole argument.
    lua_settop(L, 1);
    return RunThunk(L, getter);
  }
  // A method: the function found is on top of the stack and is returned for the script to call.
  if (found != LUA_TNIL) return 1;
  const auto* cls = static_cast<const LuaClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  return luaL_error(L, "%s has no member '%s'", cls->name.c_str(), luaL_tolstring(L, 2, nullptr));
}

// __newindex(object, key, value): a property setter, else an error. The setter takes (object,
// value).
int LuaBinding::NewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    auto* setter = static_cast<LuaThunk*>(lua_touserdata(L, -1));
    // Drops the lookup result, then the key, so the setter sees the object at 1 and the value at
    // 2.
    lua_settop(L, 3);
    lua_remove(L, 2);
    RunThunk(L, setter);
    return 0;
  }
  lua_pop(L, 1);
  const auto* cls = static_cast<const LuaClassInfo*>(lua_touserdata(L, lua_upvalueindex(4)));
  // luaL_tolstring also handles keys that are not strings; its result stays on the stack, which
  // keeps the text alive until the error is raised.
  const char* key = luaL_tolstring(L, 2, nullptr);
  lua_pushvalue(L, 2);
  const bool method = lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL;
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  const bool getter = lua_rawget(L, lua_upvalueindex(3)) != LUA_TNIL;
  lua_pop(L, 1);
  // Distinguishes a known name without a setter from a misspelled one: assigning button.onClick
  // reports "Button.onClick is read-only".
  if (method || getter) return luaL_error(L, "%s.%s is read-only", cls->name.c_str(), key);
  return luaL_error(L, "%s has no member '%s'", cls->name.c_str(), key);
}

// __index(classTable, key) of a class's global table: a static property, else an error.
int LuaBinding::StaticIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    auto* getter = static_cast<LuaThunk*>(lua_touserdata(L, -1));
    // A static getter takes no arguments, so class table and key are removed first.
    lua_settop(L, 0);
    return RunThunk(L, getter);
  }
  const auto* cls = static_cast<const LuaClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  return luaL_error(L, "%s has no static member '%s'", cls->name.c_str(),
                    luaL_tolstring(L, 2, nullptr));
}

// __newindex(classTable, key, value) for a name the table does not hold: a static property's
// setter, else an error (a static function of the table may be replaced, as hotfixes do).
int LuaBinding::StaticNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    auto* setter = static_cast<LuaThunk*>(lua_touserdata(L, -1));
    // From class, key, value and setter, the stack shrinks to the value alone.
    lua_settop(L, 3);
    lua_replace(L, 1);  // the value becomes the setter's only argument
    lua_settop(L, 1);
    RunThunk(L, setter);
    return 0;
  }
  const auto* cls = static_cast<const LuaClassInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
  const char* key = luaL_tolstring(L, 2, nullptr);
  lua_pushvalue(L, 2);
  // A getter without a setter means read-only. An unknown name is an error too, so plain
  // assignment cannot add static members to a class.
  if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL)
    return luaL_error(L, "%s.%s is read-only", cls->name.c_str(), key);
  return luaL_error(L, "%s has no static member '%s'", cls->name.c_str(), key);
}

// The default text, for example "Button: " and an address. It is static and has no upvalue, hence
// ToBox instead of BoxAt.
int LuaBinding::ToString(lua_State* L) {
  const Box* box = ToBox(L, 1);
  if (box == nullptr) return luaL_error(L, "not a bound object");
  void* object = Resolve(*box);
  if (object == nullptr)
    lua_pushfstring(L, "%s (destroyed)", box->cls->name.c_str());
  else
    lua_pushfstring(L, "%s: %p", box->cls->name.c_str(), object);
  return 1;
}

void LuaBinding::AddSubscription(const void* source, int64_t key, uint64_t id,
                                 const std::shared_ptr<LuaFunction>& fn) {
  // Records of sources that went away are dropped now and then, not on every call.
  if (m_subscriptions.size() >= m_subscriptionSweep) {
    // Expired means that the event has released its listener. The next sweep waits until the list
    // has doubled, with a minimum of 16: if 40 records remain, it comes at 80, so the cost per
    // added record stays low.
    std::erase_if(m_subscriptions, [](const auto& s) { return s.function.expired(); });
    m_subscriptionSweep = std::max<size_t>(16, m_subscriptions.size() * 2);
  }
  m_subscriptions.push_back({source, key, id, fn});
}

// Finds a record by comparing Lua functions, since a script may pass the same function without
// knowing its id. Returns 0 when nothing matches; otherwise the oldest match is erased and the
// caller must remove the listener with the returned id.
uint64_t LuaBinding::TakeSubscription(const void* source, int64_t key, const LuaFunction& fn) {
  auto it = std::find_if(m_subscriptions.begin(), m_subscriptions.end(), [&](const auto& s) {
    if (s.source != source || s.key != key) return false;
    // The record holds the function weakly, so it has to be locked for the comparison; an expired
    // one does not match.
    const std::shared_ptr<LuaFunction> held = s.function.lock();
    return held && held->SameAs(fn);
  });
  if (it == m_subscriptions.end()) return 0;
  const uint64_t id = it->id;
  m_subscriptions.erase(it);
  return id;
}

// For callers that already know the id. Does nothing if no such record exists, for example after a
// sweep.
void LuaBinding::DropSubscription(const void* source, int64_t key, uint64_t id) {
  std::erase_if(m_subscriptions,
                [&](const auto& s) { return s.source == source && s.key == key && s.id == id; });
}

}  // namespace engine
