/*
 * Tests the binding layer itself with small classes made for the purpose, independent of scenes
 * and widgets. The fixture registers them with a Lua state; a test then pushes C++ objects as
 * globals, runs scripts on them and compares results or error texts. Objects stay owned by C++,
 * mostly as locals, so several tests end an object's life while Lua still holds its handle and
 * check that using it gives an error. The file-level variables behind the static members are
 * shared by all tests, so a test that depends on them sets them itself.
 */
#include "engine/script/LuaBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/Trackable.h"
#include "engine/script/LuaClass.h"
#include "engine/script/LuaState.h"

using engine::LuaObject;
using engine::LuaResult;
using engine::LuaState;
using engine::LuaValue;
using ::testing::HasSubstr;

namespace {

// The gap between the values shows that an enum crosses as its number, not as its position in the
// list.
enum class Mood { Calm = 0, Busy = 3 };

// Deriving from Trackable is what lets the binding notice the object's destruction and turn its
// Lua handles dead.
class Counter : public engine::Trackable {
 public:
  explicit Counter(std::string name) : m_name(std::move(name)) {}

  int Add(int n) {
    value += n;
    return value;
  }
  const std::string& Name() const { return m_name; }
  float Scale() const { return m_scale; }
  void SetScale(float scale) { m_scale = scale; }
  // Takes another counter's value; null is allowed.
  void Absorb(Counter* other) {
    if (other == nullptr) return;
    value += other->value;
    other->value = 0;
  }
  // Returns the object itself, so a script can check that a pointer coming out of a call is the
  // handle it already has.
  Counter* Self() { return this; }
  // A C++ exception must not pass through Lua frames, so the binding has to catch it and raise a
  // Lua error with its text.
  void Fail() { throw std::runtime_error("counter jammed"); }

  int value = 0;
  Mood mood = Mood::Calm;
  // Reads as nil in Lua while empty and as an integer once set.
  std::optional<int> limit;

 private:
  std::string m_name;
  float m_scale = 1.0f;
};

// Null between tests. A test that points it at a local has to clear it before that local goes
// away.
Counter* s_instance = nullptr;
int s_limit = 3;

class Other : public engine::Trackable {};

class LuaBindingTest : public ::testing::Test {
 protected:
  // Registers one member of each supported form: member functions, a lambda that takes the object
  // first, plain fields, a getter with and without a setter, and static members that need no
  // object. This has to happen before a test pushes a Counter, because an unregistered type
  // arrives as nil.
  void SetUp() override {
    engine::LuaClass<Counter>(lua.Binding(), "Counter")
        .Method("Add", &Counter::Add)
        .Method("Absorb", &Counter::Absorb)
        .Method("Self", &Counter::Self)
        .Method("Fail", &Counter::Fail)
        .Method("Describe",
                [](const Counter& c, const std::string& prefix) {
                  return prefix + c.Name() + "=" + std::to_string(c.value);
                })
        .Property("value", &Counter::value)
        .Property("mood", &Counter::mood)
        .Property("scale", &Counter::Scale, &Counter::SetScale)
        .ReadOnly("name", &Counter::Name)
        .ReadOnly("limit", &Counter::limit)
        .Static("Twice", [](int x) { return 2 * x; })
        .StaticReadOnly("Instance", [] { return s_instance; })
        .StaticProperty(
            "Limit", [] { return s_limit; }, [](int v) { s_limit = v; });
    // Has no members. It exists to be a registered class of the wrong type in the misuse cases.
    engine::LuaClass<Other>(lua.Binding(), "Other");
  }

  // Runs `code`, which must succeed, and returns its global `result`.
  LuaValue Eval(const std::string& code) {
    // The code runs as it is, so it assigns result itself. If it doesn't, the value of an earlier
    // call in the same test comes back.
    const LuaResult run = lua.Run(code, "test.lua");
    EXPECT_TRUE(run.ok) << run.error;
    return lua.GetGlobal("result");
  }
  std::string Fails(const std::string& code) {
    const LuaResult run = lua.Run(code, "test.lua");
    EXPECT_FALSE(run.ok) << code;
    return run.error;
  }

  LuaState lua;
};

TEST_F(LuaBindingTest, MethodsAndPropertiesReachTheObject) {
  Counter counter("apples");
  lua.SetGlobal("counter", LuaObject::Of(&counter));

  // The first call returns 5 and the second 7, so the sum is 12 while the counter ends at 7.
  EXPECT_EQ(Eval("result = counter:Add(5) + counter:Add(2)"), LuaValue(int64_t{12}));
  EXPECT_EQ(counter.value, 7);
  EXPECT_EQ(Eval("counter.value = 40\nresult = counter.value"), LuaValue(int64_t{40}));
  EXPECT_EQ(counter.value, 40);
  EXPECT_EQ(Eval("result = counter.name"), LuaValue(std::string("apples")));
  EXPECT_EQ(Eval("counter.scale = 2.5\nresult = counter.scale"), LuaValue(2.5));
  EXPECT_FLOAT_EQ(counter.Scale(), 2.5f);
  EXPECT_EQ(Eval("counter.mood = 3\nresult = counter.mood"), LuaValue(int64_t{3}));
  EXPECT_EQ(counter.mood, Mood::Busy);
  EXPECT_EQ(Eval("result = counter:Describe('n:')"), LuaValue(std::string("n:apples=40")));
  EXPECT_EQ(Eval("result = counter.limit"), LuaValue());
  counter.limit = 9;
  EXPECT_EQ(Eval("result = counter.limit"), LuaValue(int64_t{9}));
  EXPECT_EQ(Eval("result = Counter.Twice(21)"), LuaValue(int64_t{42}));
  // A null pointer becomes nil, not a handle to nothing.
  EXPECT_EQ(Eval("result = Counter.Instance"), LuaValue());
  s_instance = &counter;
  EXPECT_EQ(Eval("result = Counter.Instance == counter"), LuaValue(true));
  // The counter is a local of this test, so the shared pointer must not keep its address.
  s_instance = nullptr;
}

TEST_F(LuaBindingTest, ObjectsKeepTheirIdentityAndPassBetweenCalls) {
  Counter a("a");
  Counter b("b");
  a.value = 3;
  b.value = 4;
  lua.SetGlobal("a", LuaObject::Of(&a));
  // Pushes the same object a second time, under another name.
  lua.SetGlobal("a2", LuaObject::Of(&a));
  lua.SetGlobal("b", LuaObject::Of(&b));
  EXPECT_EQ(Eval("result = (a == a2) and (a:Self() == a) and (a ~= b)"), LuaValue(true));
  // Table keys are matched by raw identity without asking __eq, so the lookup succeeds only if
  // both pushes gave the same userdata.
  EXPECT_EQ(Eval("local seen = {}\nseen[a] = 1\nresult = seen[a2]"), LuaValue(int64_t{1}));
  // Nil is passed as a null pointer and changes nothing, so a ends at 3 + 4 = 7 and b at 0.
  Eval("a:Absorb(b)\na:Absorb(nil)");
  EXPECT_EQ(a.value, 7);
  EXPECT_EQ(b.value, 0);

  // Objects as call arguments and results.
  ASSERT_TRUE(lua.Run("function pick(x, y) return y end", "pick.lua").ok);
  std::vector<LuaValue> results;
  ASSERT_TRUE(lua.Call("pick", {LuaObject::Of(&a), LuaObject::Of(&b)}, &results).ok);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], LuaValue(LuaObject::Of(&b)));
  EXPECT_EQ(Eval("result = tostring(a):match('^Counter: ') ~= nil"), LuaValue(true));
}

TEST_F(LuaBindingTest, MisuseIsALuaErrorWithThePlace) {
  Counter counter("c");
  Other other;
  lua.SetGlobal("counter", LuaObject::Of(&counter));
  lua.SetGlobal("other", LuaObject::Of(&other));
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"counter:Add('x')",
       "test.lua:1: bad argument #1 to 'Counter.Add' (number expected, got string)"},
      {"counter:Add(1.5)", "number has no integer representation"},
      {"counter:Add(1e12)", "integer out of range"},
      {"counter:Add()", "number expected, got no value"},
      {"counter.Add(3)", "calling 'Counter.Add' on bad self (Counter expected, got number)"},
      {"counter:Absorb(other)",
       "bad argument #1 to 'Counter.Absorb' (Counter expected, got Other)"},
      {"counter.Add(other, 1)", "Counter expected, got Other"},
      {"counter.name = 'x'", "test.lua:1: Counter.name is read-only"},
      {"counter.Add = 1", "Counter.Add is read-only"},
      {"local x = counter.nope", "Counter has no member 'nope'"},
      {"counter.nope = 1", "Counter has no member 'nope'"},
      {"counter:Fail()", "Counter.Fail: counter jammed"},
      {"\n\ncounter.value = 'many'", "test.lua:3: bad argument #1 to 'Counter.value'"},
      {"local x = Counter.Nope", "Counter has no static member 'Nope'"},
      {"setmetatable(counter, {})", "bad argument #1 to 'setmetatable'"},
  };
  for (const auto& c : cases) EXPECT_THAT(Fails(c.code), HasSubstr(c.expected)) << c.code;
  EXPECT_EQ(Eval("result = getmetatable(counter)"), LuaValue(std::string("Counter")));
  // Every refused call stopped before touching the object.
  EXPECT_EQ(counter.value, 0);
}

TEST_F(LuaBindingTest, DestroyedObjectsRaiseErrorsInsteadOfCrashing) {
  // An optional gives control over the object's lifetime, and filling it again puts a new object
  // at the same address.
  std::optional<Counter> slot;
  slot.emplace("first");
  lua.SetGlobal("kept", LuaObject::Of(&*slot));
  ASSERT_TRUE(lua.Run("function use() return kept:Add(1) end\n"
                      "function read() return kept.value end",
                      "holder.lua")
                  .ok);
  EXPECT_TRUE(lua.Call("use").ok);

  slot.reset();
  // A method call and a property read take different paths in the binding, so both are tried. The
  // place in the message is in holder.lua, where the dead object is used, not where it was
  // destroyed.
  for (const char* call : {"use", "read"}) {
    const LuaResult r = lua.Call(call);
    EXPECT_FALSE(r.ok) << call;
    EXPECT_THAT(r.error, HasSubstr("attempt to use a destroyed Counter")) << call;
    EXPECT_THAT(r.error, HasSubstr("holder.lua:")) << call;
  }
  EXPECT_EQ(Eval("result = tostring(kept)"), LuaValue(std::string("Counter (destroyed)")));

  // A new object at the same address does not bring the old userdata back to life.
  slot.emplace("second");
  lua.SetGlobal("fresh", LuaObject::Of(&*slot));
  EXPECT_FALSE(lua.Call("use").ok);
  // The new counter starts at 0, so 2 shows that the new handle works while the old one stays
  // dead.
  EXPECT_EQ(Eval("result = fresh:Add(2)"), LuaValue(int64_t{2}));
  EXPECT_EQ(Eval("result = fresh ~= kept"), LuaValue(true));

  // Passing a destroyed object as an argument is refused too.
  Counter other("other");
  lua.SetGlobal("other", LuaObject::Of(&other));
  EXPECT_THAT(Fails("other:Absorb(kept)"), HasSubstr("attempt to use a destroyed Counter"));
  // And the dead userdata converts to nil on its way out.
  std::vector<LuaValue> r;
  ASSERT_TRUE(lua.Run("function give() return kept end", "give.lua").ok);
  ASSERT_TRUE(lua.Call("give", {}, &r).ok);
  // The call still returns one value, a nil, and not an empty list.
  EXPECT_EQ(r, (std::vector<LuaValue>{LuaValue()}));
}

TEST_F(LuaBindingTest, ReleasingHandlesReachesEveryState) {
  LuaState second;
  // Each state has its own registration. Here it holds just the one method the test calls.
  engine::LuaClass<Counter>(second.Binding(), "Counter").Method("Add", &Counter::Add);
  // The slot count covers the whole process, so the test compares against what was there before.
  const size_t before = engine::ObjectSlots::LiveCount();
  {
    Counter counter("shared");
    lua.SetGlobal("c", LuaObject::Of(&counter));
    second.SetGlobal("c", LuaObject::Of(&counter));
    // Two states hold the counter, yet it takes up a single slot.
    EXPECT_EQ(engine::ObjectSlots::LiveCount(), before + 1);
    EXPECT_TRUE(second.Run("c:Add(1)", "second.lua").ok);
  }
  // The destructor at the end of the block freed the slot, and the handles in both states go dead
  // from that one event.
  EXPECT_EQ(engine::ObjectSlots::LiveCount(), before);
  EXPECT_THAT(Fails("c:Add(1)"), HasSubstr("destroyed Counter"));
  const LuaResult r = second.Run("c:Add(1)", "second.lua");
  EXPECT_THAT(r.error, HasSubstr("destroyed Counter"));
}

TEST_F(LuaBindingTest, StaticPropertiesReadWriteAndRefuseWhatIsNotThere) {
  // Sets the start value here, since another test may have changed the shared variable.
  s_limit = 3;
  // Reads 3 through the getter and writes 7 through the setter, in one statement.
  EXPECT_EQ(Eval("Counter.Limit = Counter.Limit + 4\nresult = Counter.Limit"),
            LuaValue(int64_t{7}));
  EXPECT_EQ(s_limit, 7);
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"Counter.Instance = 1", "Counter.Instance is read-only"},
      {"Counter.Fresh = 1", "Counter has no static member 'Fresh'"},
      {"Counter.Limit = 'many'", "bad argument #1 to 'Counter.Limit' (number expected"},
  };
  for (const auto& c : cases) EXPECT_THAT(Fails(c.code), HasSubstr(c.expected)) << c.code;
  // The refused write of a string did not reach the setter.
  EXPECT_EQ(s_limit, 7);
  // A static function may be replaced (as a hotfix script does).
  EXPECT_EQ(Eval("Counter.Twice = function(x) return 3 * x end\nresult = Counter.Twice(2)"),
            LuaValue(int64_t{6}));
}

// A base class and a subclass whose members share names with it: what __index finds, in the
// order members are looked up (a method before a property, the subclass's own before the base's).
class Shape : public engine::Trackable {
 public:
  // Makes the class polymorphic, so the real type can be found through a base pointer.
  virtual ~Shape() = default;
  int corners = 3;
};
class Square : public Shape {
 public:
  Square() { corners = 4; }
};

TEST_F(LuaBindingTest, MembersResolveMethodsFirstAndSubclassesOverBases) {
  engine::LuaClass<Shape>(lua.Binding(), "Shape")
      .Method("Kind", [](Shape&) { return std::string("shape method"); })
      .ReadOnly("label", [](const Shape&) { return std::string("shape property"); })
      .Property("corners", &Shape::corners)
      .ReadOnly("area", [](const Shape&) { return 1; });
  // Base links the lookup to Shape, which was registered first. The names clash on purpose: Kind
  // is a property here but a method in Shape, label is the reverse, and area is registered here as
  // both.
  engine::LuaClass<Square>(lua.Binding(), "Square")
      .Base<Shape>()
      .ReadOnly("Kind", [](const Square&) { return std::string("square property"); })
      .Method("label", [](Square&) { return std::string("square method"); })
      .ReadOnly("area", [](const Square&) { return 16; })
      .Method("area", [](Square&) { return 25; });
  Square square;
  // Pushed through its base pointer, it still reaches scripts as a Square, every time.
  lua.SetGlobal("square", LuaObject::Of(static_cast<Shape*>(&square)));
  lua.SetGlobal("again", LuaObject::Of(static_cast<Shape*>(&square)));
  const struct {
    const char* code;
    LuaValue expected;
  } cases[] = {
      {"result = square:Kind()", std::string("shape method")},  // the base's method wins
      {"result = square:label()", std::string("square method")},
      {"result = square:area()", int64_t{25}},  // a method added after a same-named property
      {"result = square.corners", int64_t{4}},
      {"square.corners = 6\nresult = square.corners", int64_t{6}},
      {"result = square == again and tostring(square):match('^Square') ~= nil", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
  // The corners property is declared by Shape alone, and a write through the Square handle still
  // reaches the field.
  EXPECT_EQ(square.corners, 6);
}

TEST_F(LuaBindingTest, AccessorsOfADestroyedObjectAndForeignUserdataAreRefused) {
  std::optional<Counter> slot;
  slot.emplace("gone");
  lua.SetGlobal("kept", LuaObject::Of(&*slot));
  // A cached userdata: pushed again while alive, it is the same one.
  lua.SetGlobal("same", LuaObject::Of(&*slot));
  EXPECT_EQ(Eval("result = kept == same and kept.name"), LuaValue(std::string("gone")));
  // kept and same are one userdata, so both names go dead together.
  slot.reset();
  // Userdata the binding did not make, with a metatable of its own.
  lua_State* L = lua.Raw();
  // Builds the userdata by hand through the C API. lua_setmetatable pops the new table and
  // lua_setglobal pops the userdata, which leaves the stack as it was.
  lua_newuserdatauv(L, 64, 0);
  lua_newtable(L);
  lua_setmetatable(L, -2);
  lua_setglobal(L, "foreign");
  Counter live("live");
  lua.SetGlobal("live", LuaObject::Of(&live));
  // Covers property reads and writes on the dead object, and the hand-made userdata both as an
  // argument and as self. The binding has to recognise that it isn't one of its own before reading
  // its memory as an object.
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"local x = kept.name", "test.lua:1: 'Counter.name': attempt to use a destroyed Counter"},
      {"\nkept.value = 2", "test.lua:2: 'Counter.value': attempt to use a destroyed Counter"},
      {"local x = same.scale", "attempt to use a destroyed Counter"},
      {"live:Absorb(foreign)", "bad argument #1 to 'Counter.Absorb' (Counter expected, got userdata)"},
      {"live.Add(foreign, 1)", "on bad self (Counter expected, got userdata)"},
  };
  for (const auto& c : cases) EXPECT_THAT(Fails(c.code), HasSubstr(c.expected)) << c.code;
  EXPECT_EQ(Eval("result = tostring(same)"), LuaValue(std::string("Counter (destroyed)")));
  EXPECT_EQ(live.value, 0);
}

TEST_F(LuaBindingTest, UnregisteredTypesPushAsNil) {
  struct Unbound {
  } unbound;
  // Push returns false but still leaves one value, a nil, on the stack, so callers can count on
  // exactly one slot either way. The pop below removes it again.
  EXPECT_FALSE(lua.Binding().Push(lua.Raw(), &unbound));
  EXPECT_TRUE(lua_isnil(lua.Raw(), -1));
  lua_pop(lua.Raw(), 1);
}

}  // namespace
