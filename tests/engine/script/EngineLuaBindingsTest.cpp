/*
 * Runs small Lua snippets against a live scene and checks their effect twice, by reading values
 * back through Lua and by looking at the C++ objects. The fixture registers the engine classes,
 * builds a tree of widgets and publishes three of its objects as Lua globals; tests add further
 * globals before running scripts that use them. A snippet goes in through Eval when it must
 * succeed and give a value, or through Fails when it must raise an error whose text is then
 * matched. Lua globals live as long as the state, so functions and handles stored by one snippet
 * are used by later ones in the same test.
 */
#include "engine/script/EngineLuaBindings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/framework/EventPool.h"
#include "engine/scene/Scene.h"
#include "engine/script/LuaClass.h"
#include "engine/script/LuaFunction.h"
#include "engine/script/LuaState.h"
#include "engine/tween/Easing.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/OpenUIFormSuccessEventArgs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "support/TempDir.h"
#include "support/alloc/AllocationCounter.h"

namespace {

using engine::LuaObject;
using engine::LuaResult;
using engine::LuaState;
using engine::LuaValue;
using engine::Vector3;
using ::testing::HasSubstr;

// Lines of the log file that contain `text`.
class LogFile {
 public:
  // The path is asked for after Init, which is what sets up the file. m_dir is a member, so it
  // exists before this body runs and is destroyed only after the destructor has shut the log down.
  LogFile() {
    engine::Log::Init(m_dir.path(), false);
    m_file = engine::Log::FilePath();
  }
  ~LogFile() { engine::Log::Shutdown(); }
  // Flushes first because the file is read back through a separate stream, which can't see lines
  // still buffered in the logger.
  int Count(const std::string& text) const {
    engine::Log::Flush();
    std::ifstream in(m_file);
    int count = 0;
    // The comparison adds 0 or 1, so a line that holds the text twice still counts once.
    for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
    return count;
  }

 private:
  testsupport::TempDir m_dir{"lua-bindings"};
  std::filesystem::path m_file;
};

// A scene with a few widgets and a script state with the engine's classes.
class EngineLuaBindingsTest : public ::testing::Test {
 protected:
  // Registration comes before the Global calls, since an object of an unregistered class would
  // reach Lua as nil. The tree is Root with children Panel and Volume, in that order; Buy sits
  // under Panel and Fill under Volume. Child counts, indexes and paths in the tests depend on this
  // shape.
  EngineLuaBindingsTest() {
    engine::RegisterEngineLuaBindings(lua.Binding());
    root = scene.CreateGameObject("Root");
    panel = scene.CreateGameObject("Panel", root->transform());
    buttonObject = scene.CreateGameObject("Buy", panel->transform());
    button = buttonObject->AddComponent<engine::Button>();
    rect = buttonObject->AddComponent<engine::RectTransform>();
    label = buttonObject->AddComponent<engine::Text>();
    sliderObject = scene.CreateGameObject("Volume", root->transform());
    slider = sliderObject->AddComponent<engine::Slider>();
    fillObject = scene.CreateGameObject("Fill", sliderObject->transform());
    // The slider refers to a component on another object, so a test can destroy Fill and leave the
    // slider alive with a reference to something gone.
    slider->fillRect = fillObject->AddComponent<engine::RectTransform>();
    Global("root", root);
    Global("button", button);
    Global("slider", slider);
  }

  template <typename T>
  void Global(const char* name, T* object) {
    lua.SetGlobal(name, LuaObject::Of(object));
  }
  // Wraps the snippet in a function called on the spot, so it may declare locals and use return. A
  // snippet with no return sets the global to nil. The wrapper adds no line break, so line numbers
  // in errors match the snippet. A failed run is reported but doesn't stop the test, and the value
  // returned is then whatever an earlier snippet left behind.
  LuaValue Eval(const std::string& code) {
    const LuaResult run = lua.Run("result = (function() " + code + " end)()", "test.lua");
    EXPECT_TRUE(run.ok) << code << ": " << run.error;
    return lua.GetGlobal("result");
  }
  std::string Fails(const std::string& code) {
    const LuaResult run = lua.Run(code, "test.lua");
    EXPECT_FALSE(run.ok) << code;
    return run.error;
  }
  // Processes the destruction at once, so the object is gone on return and its handles can be
  // tested straight away.
  void Destroy(engine::GameObject* object) {
    engine::Scene::Destroy(object);
    scene.ProcessDestroyed();
  }

  // Members are destroyed in reverse order, so the Lua state closes before the scene does. Widgets
  // may therefore still hold script listeners whose state has gone, and dropping those must be
  // harmless.
  engine::Scene scene;
  LuaState lua;
  // Plain pointers into the scene. After Destroy the matching pointer dangles, so tests go on
  // through Lua handles or the objects that are still alive.
  engine::GameObject* root = nullptr;
  engine::GameObject* panel = nullptr;
  engine::GameObject* buttonObject = nullptr;
  engine::GameObject* sliderObject = nullptr;
  engine::GameObject* fillObject = nullptr;
  engine::Button* button = nullptr;
  engine::RectTransform* rect = nullptr;
  engine::Text* label = nullptr;
  engine::Slider* slider = nullptr;
};

TEST_F(EngineLuaBindingsTest, ScriptsReachTheSceneAndItsWidgets) {
  EXPECT_EQ(Eval("return root:Find('Panel/Buy').name"), LuaValue(std::string("Buy")));
  // Reaches the same object by two routes, and the comparison holds only if both give an equal
  // handle.
  EXPECT_EQ(Eval("return root.transform:Find('Panel/Buy').gameObject == root:Find('Panel/Buy')"),
            LuaValue(true));
  EXPECT_EQ(Eval("return root.transform.childCount"), LuaValue(int64_t{2}));
  // Child indexes start at 0 here, unlike Lua sequences, so index 1 is the second child, Volume.
  EXPECT_EQ(Eval("return root.transform:GetChild(1).name"), LuaValue(std::string("Volume")));
  // A path that leads nowhere gives nil, which is a default-built LuaValue, and raises no error.
  EXPECT_EQ(Eval("return root:Find('Nope')"), LuaValue());

  Eval(
      "local t = root:Find('Panel').transform\n"
      "t.localPosition = Vector3.New(1, 2, 3)\n"
      "t.localScale = Vector3.one * 2\n"
      "t.localEulerAngles = Vector3.New(0, 90, 0)");
  EXPECT_EQ(panel->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(panel->transform()->localScale(), Vector3(2, 2, 2));
  EXPECT_NEAR(panel->transform()->localEulerAngles().y, 90.0f, 1e-3f);
  // Buy was never moved and sits at Panel's origin, so its world x is Panel's 1 whatever Panel's
  // scale and rotation are. std::get also demands that the number arrives as a Lua float, as it
  // throws for any other kind.
  EXPECT_NEAR(std::get<double>(Eval("return root:Find('Panel/Buy').transform.position.x")), 1.0,
              1e-5);

  Eval(
      "local b = root:Find('Panel/Buy')\n"
      "local r = b:GetComponent('RectTransform')\n"
      "r.anchoredPosition = Vector2.New(10, -4)\n"
      "r.sizeDelta = Vector2.New(200, 80)\n"
      "b:GetComponent('Text').text = 'Upgrade'\n"
      "b:GetComponent('Text').color = Color.New(1, 0, 0, 0.5)\n"
      "b:GetComponent('Button').interactable = false\n"
      "slider.value = 0.25\n"
      "root:Find('Panel'):SetActive(false)");
  EXPECT_EQ(rect->anchoredPosition, engine::Vector2(10, -4));
  EXPECT_EQ(rect->sizeDelta, engine::Vector2(200, 80));
  EXPECT_EQ(label->text(), "Upgrade");
  EXPECT_EQ(label->color, (engine::Color{1, 0, 0, 0.5f}));
  EXPECT_FALSE(button->interactable);
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  EXPECT_FALSE(panel->activeSelf());
  // Only Panel was switched off. Buy reads as inactive because the state of its parent counts too.
  EXPECT_EQ(Eval("return button.gameObject.activeInHierarchy"), LuaValue(false));
}

TEST_F(EngineLuaBindingsTest, EveryWidgetPropertyWritesThrough) {
  auto* image = sliderObject->AddComponent<engine::Image>();
  auto* group = sliderObject->AddComponent<engine::CanvasGroup>();
  auto* toggle = fillObject->AddComponent<engine::Toggle>();
  auto* input = fillObject->AddComponent<engine::InputField>();
  auto* scrollbar = fillObject->AddComponent<engine::Scrollbar>();
  Global("image", image);
  Global("group", group);
  Global("toggle", toggle);
  Global("input", input);
  Global("scrollbar", scrollbar);
  const struct {
    const char* write;
    const char* read;
    // The kind of the value is compared along with its content, so 1.0 expects a Lua float and
    // would not match an integer 1. The fractions used, such as 0.5 and 0.75, are exact in a
    // float, so they survive the trip to double and back unchanged.
    LuaValue expected;
  } cases[] = {
      {"image.fillAmount = 1.7", "return image.fillAmount", 1.0},  // clamped by the widget
      {"image.sprite = 'Res/UI/coin.png'", "return image.sprite", std::string("Res/UI/coin.png")},
      {"image.enabled = false", "return image.enabled", false},
      {"image.color = Color.New(0, 0, 1)", "return image.color.b", 1.0},
      {"group.alpha = 0.5", "return group.alpha", 0.5},
      {"group.interactable = false", "return group.interactable", false},
      {"group.blocksRaycasts = false", "return group.blocksRaycasts", false},
      {"toggle.isOn = true", "return toggle.isOn", true},
      {"input.text = 'abc'", "return input.text", std::string("abc")},
      {"scrollbar.value = 0.75", "return scrollbar.value", 0.75},
      {"button.interactable = false", "return button:IsInteractable()", false},
  };
  for (const auto& c : cases) {
    // A write that fails ends the test, because the read after it would only report the old value.
    ASSERT_TRUE(lua.Run(c.write, "w.lua").ok) << c.write;
    EXPECT_EQ(Eval(c.read), c.expected) << c.write;
  }
  // Reads the same properties from C++, so a binding that merely remembered the value on the Lua
  // side would fail here.
  EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
  EXPECT_FALSE(image->enabled());
  EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(input->text(), "abc");
  EXPECT_FLOAT_EQ(scrollbar->value(), 0.75f);
}

TEST_F(EngineLuaBindingsTest, ObjectsArriveAsTheirDynamicClass) {
  // Pushes the button through a pointer to its base class. The binding has to find the real class
  // by itself, and must return the handle already made for this button instead of a second one.
  engine::Component* asComponent = button;
  lua.SetGlobal("c", LuaObject::Of(asComponent));
  // getmetatable gives a class name because Lua returns the __metatable field in place of the
  // table when one is set. rawequal skips any __eq handler, so true means the very same userdata.
  // A lookup by a base class name finds the derived component: Selectable gives the Button and
  // Graphic gives the Text.
  const struct {
    const char* code;
    LuaValue expected;
  } cases[] = {
      {"return getmetatable(c)", std::string("Button")},
      {"return rawequal(c, button)", true},
      {"return rawequal(button.gameObject:GetComponent('Selectable'), button)", true},
      {"return rawequal(button.gameObject:GetComponent('Component'), button)", true},
      {"return button.gameObject:GetComponent('Image')", LuaValue()},
      {"return button.enabled and button.gameObject.name", std::string("Buy")},
      {"return getmetatable(slider.fillRect)", std::string("RectTransform")},
      {"return getmetatable(button.gameObject:GetComponent('Graphic'))", std::string("Text")},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
  // A class name nobody registered is an error, so a typo is noticed. A known class that the
  // object lacks, such as Image above, just gives nil.
  EXPECT_THAT(Fails("button.gameObject:GetComponent('Buton')"),
              HasSubstr("no component class 'Buton'"));
  EXPECT_THAT(Fails("slider.fillRect = button"), HasSubstr("RectTransform expected, got Button"));
}

TEST_F(EngineLuaBindingsTest, DestroyedObjectsRaiseNamedErrorsAndReferencesReadNil) {
  // Stores handles to the object, its transform, its text and the button's event while they are
  // alive. The cases below then use them after the objects are gone.
  ASSERT_TRUE(lua.Run("go = root:Find('Panel/Buy')\ntr = go.transform\nclick = button.onClick\n"
                      "label = go:GetComponent('Text')",
                      "keep.lua")
                  .ok);
  // Reads the reference once before the destruction, so a handle for the Fill rect already exists
  // in Lua. The later read must give nil in spite of it.
  EXPECT_EQ(Eval("return getmetatable(slider.fillRect)"), LuaValue(std::string("RectTransform")));
  Destroy(buttonObject);
  Destroy(fillObject);

  // Covers method calls, property reads, property writes and a dead object passed as an argument.
  // The event is a member of the button, so it dies with it although the script kept its own
  // handle. The first case checks the whole message, with place and member name, and the others
  // only the part that names the class.
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"go:SetActive(true)",
       "test.lua:1: 'GameObject.SetActive': attempt to use a destroyed GameObject"},
      {"local n = go.name", "attempt to use a destroyed GameObject"},
      {"go.name = 'x'", "attempt to use a destroyed GameObject"},
      {"button:Click()", "attempt to use a destroyed Button"},
      {"local p = tr.position", "attempt to use a destroyed Transform"},
      {"label.text = 'x'", "attempt to use a destroyed Text"},
      {"click:AddListener(function() end)", "attempt to use a destroyed UiEvent"},
      {"root.transform:SetParent(tr)", "attempt to use a destroyed Transform"},
  };
  for (const auto& c : cases) EXPECT_THAT(Fails(c.code), HasSubstr(c.expected)) << c.code;
  // References held by live objects read nil; lookups find nothing.
  EXPECT_EQ(Eval("return slider.fillRect"), LuaValue());
  EXPECT_EQ(Eval("return root:Find('Panel/Buy')"), LuaValue());
  // tostring is the exception among uses of a dead handle: it answers with a text, so scripts can
  // still print what they hold.
  EXPECT_EQ(Eval("return tostring(go)"), LuaValue(std::string("GameObject (destroyed)")));
  // The slider itself is fine.
  EXPECT_EQ(Eval("slider.value = 1 return slider.value"), LuaValue(1.0));
}

TEST_F(EngineLuaBindingsTest, EnumsAreReadOnlyTablesOfNames) {
  // Two values are written as plain numbers, which pins the integers scripts see. The pairs loop
  // counts entries and must reach kEaseCount, so an enum value added without a name in the table
  // shows up here.
  const struct {
    const char* code;
    LuaValue expected;
  } cases[] = {
      {"return Ease.Linear", int64_t{0}},
      {"return Ease.OutQuad", static_cast<int64_t>(engine::Ease::OutQuad)},
      {"return Ease.InOutBounce", static_cast<int64_t>(engine::Ease::InOutBounce)},
      {"return LoopType.Yoyo", int64_t{1}},
      {"local n = 0 for k, v in pairs(Ease) do n = n + 1 end return n",
       static_cast<int64_t>(engine::kEaseCount)},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
  // Lua calls __newindex only for keys a table doesn't have. Refusing a write to the existing
  // Linear therefore takes more than that handler on a table holding the values directly, and this
  // case guards it.
  EXPECT_THAT(Fails("Ease.Linear = 4"), HasSubstr("Ease is read-only"));
  EXPECT_THAT(Fails("Ease.Fresh = 4"), HasSubstr("Ease is read-only"));
  // A misspelt name raises an error at the place of use, where a plain table would hand back nil
  // and let it travel on.
  EXPECT_THAT(Fails("local x = Ease.Sideways"), HasSubstr("Ease has no value 'Sideways'"));
  EXPECT_THAT(Fails("setmetatable(Ease, nil)"), HasSubstr("protected metatable"));
}

TEST_F(EngineLuaBindingsTest, ValueTypesComputeAndCopy) {
  // Both sides are computed in Lua, so == here also tests equality by value between separate
  // userdata. Worked examples: a turn of 90 degrees about y takes forward to x = 1, within
  // rounding, and (1,0,0) cross (0,1,0) is (0,0,1). The last snippet shows that Vector3.zero
  // yields a fresh copy, so changing y on one leaves the constant at 0.
  const char* truths[] = {
      "return Vector3.New(1, 2, 3) + Vector3.New(1, 1, 1) == Vector3.New(2, 3, 4)",
      "return Vector3.New(1, 2, 3) - Vector3.one == Vector3.New(0, 1, 2)",
      "return (Vector3.New(1, 2, 3) * 2).y == 4",
      "return (2 * Vector2.New(1, 3)).y == 6",
      "return (Vector2.New(4, 8) / 4) == Vector2.New(1, 2)",
      "return (-Vector3.right).x == -1",
      "return Vector3.New(3, 4, 0).magnitude == 5",
      "return Vector3.Dot(Vector3.up, Vector3.right) == 0",
      "return Vector3.Cross(Vector3.right, Vector3.up) == Vector3.forward",
      "return Vector3.Lerp(Vector3.zero, Vector3.one, 0.5) == Vector3.one * 0.5",
      "return Vector3.New(1, 2, 3) ~= Vector3.New(1, 2, 4)",
      "return math.abs((Quaternion.Euler(0, 90, 0) * Vector3.forward).x - 1) < 1e-5",
      "return Color.New(1, 0, 0).a == 1 and Color.New(1, 0, 0, 0.5).a == 0.5",
      "return (Color.white * 0.5).g == 0.5",
      "return tostring(Vector2.New(1, 2)) == '(1.00, 2.00)'",
      // Values are copies: changing one does not move the transform.
      "local p = root.transform.position p.x = 5 return root.transform.position.x == 0",
      "local v = Vector3.zero v.y = 2 return Vector3.zero.y == 0 and v.y == 2",
  };
  for (const char* code : truths) EXPECT_EQ(Eval(code), LuaValue(true)) << code;
  // Operands and assignments are not converted between kinds: a number is no vector, and a Vector2
  // doesn't widen to a Vector3.
  const struct {
    const char* code;
    const char* expected;
  } errors[] = {
      {"local v = Vector3.one + 1", "bad operands to '+' (Vector3 and number)"},
      {"local v = Vector3.one + Vector2.one", "bad operands to '+'"},
      {"root.transform.position = 3", "Vector3 expected, got number"},
      {"root.transform.position = Vector2.one", "Vector3 expected, got Vector2"},
      {"local v = Vector3.one.w", "Vector3 has no member 'w'"},
  };
  for (const auto& c : errors) EXPECT_THAT(Fails(c.code), HasSubstr(c.expected)) << c.code;
}

TEST_F(EngineLuaBindingsTest, WidgetEventsCallScriptListeners) {
  auto* toggle = fillObject->AddComponent<engine::Toggle>();
  Global("toggle", toggle);
  // The named listener adds 1 and the nameless one adds 10, so the total tells which of them ran.
  // The id is returned by AddListener.
  ASSERT_TRUE(lua.Run(R"(
    clicks, values, states = 0, {}, {}
    function onClick() clicks = clicks + 1 end
    id = button.onClick:AddListener(onClick)
    button.onClick:AddListener(function() clicks = clicks + 10 end)
    slider.onValueChanged:AddListener(function(v) values[#values + 1] = v end)
    toggle.onValueChanged:AddListener(function(on) states[#states + 1] = on end)
  )",
                      "events.lua")
                  .ok);
  EXPECT_EQ(button->onClick.listenerCount(), 2u);
  button->Click();
  // One click runs both listeners: 1 + 10 = 11.
  EXPECT_EQ(lua.GetGlobal("clicks"), LuaValue(int64_t{11}));
  // The changes come from C++, and the listeners receive the new value as a Lua number and a Lua
  // boolean.
  slider->SetValue(0.5f);
  toggle->SetIsOn(true);
  EXPECT_EQ(Eval("return values[1]"), LuaValue(0.5));
  EXPECT_EQ(Eval("return states[1]"), LuaValue(true));

  // Removal by the function, by the id, and all at once.
  EXPECT_EQ(Eval("return button.onClick:RemoveListener(onClick)"), LuaValue(true));
  // The second removal finds nothing and returns false without raising an error.
  EXPECT_EQ(Eval("return button.onClick:RemoveListener(onClick)"), LuaValue(false));
  button->Click();
  // Only the nameless listener is left, so 11 + 10 = 21.
  EXPECT_EQ(lua.GetGlobal("clicks"), LuaValue(int64_t{21}));
  // Adds the listener again and removes it by the id just returned. The count of 1 is the nameless
  // listener, which was never stored and so goes with RemoveAllListeners.
  EXPECT_EQ(Eval("local i = button.onClick:AddListener(onClick) "
                 "return button.onClick:RemoveListener(i) and button.onClick.listenerCount"),
            LuaValue(int64_t{1}));
  Eval("button.onClick:RemoveAllListeners()");
  button->Click();
  EXPECT_EQ(lua.GetGlobal("clicks"), LuaValue(int64_t{21}));
  EXPECT_EQ(button->onClick.listenerCount(), 0u);
  EXPECT_THAT(Fails("button.onClick:AddListener(5)"), HasSubstr("function expected, got number"));
}

TEST_F(EngineLuaBindingsTest, AFailingCallbackIsLoggedOnceWithItsPlaceAndTheGameGoesOn) {
  // Redirects the log before any callback can fail, so the error lands in the file being counted.
  LogFile log;
  ASSERT_TRUE(lua.Run("after = 0\n"
                      "button.onClick:AddListener(function()\n"
                      "  local t = nil\n"
                      "  return t.field\n"
                      "end)\n"
                      "button.onClick:AddListener(function() after = after + 1 end)\n",
                      "Assets/Res/LuaFiles/broken.lua")
                  .ok);
  // The error count is shared by the whole process, so only the difference is checked.
  const int errorsBefore = engine::Log::ErrorCount();
  // Click reports true although a listener failed each time. The other listener runs on all three
  // clicks, while the repeated failure adds a single error.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(button->Click());
  EXPECT_EQ(lua.GetGlobal("after"), LuaValue(int64_t{3}));
  EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore + 1);
  EXPECT_EQ(log.Count("Assets/Res/LuaFiles/broken.lua:4: attempt to index a nil value"), 1);
  // The state still accepts scripts after the failures.
  EXPECT_TRUE(lua.Run("button.onClick:RemoveAllListeners()", "x.lua").ok);
}

// A host that keeps one script callback, as game services do.
struct CallbackHost {
  // Empty until a script hands over a function. It can be copied and may outlive the state the
  // function came from.
  engine::LuaFunction kept;
  int Twice(int x) { return 2 * x; }
};

TEST_F(EngineLuaBindingsTest, CallbacksCrossBothWays) {
  // Destroyed at the end of the test body, before the fixture's members, so the kept function is
  // released while its Lua state still exists.
  CallbackHost host;
  engine::LuaClass<CallbackHost>(lua.Binding(), "CallbackHost")
      .Method("Keep", [](CallbackHost& h, engine::LuaFunction fn) { h.kept = std::move(fn); })
      .Method("Names",
              [](CallbackHost&, std::optional<int> n) {
                // An argument left out arrives as an empty optional: Names() gives 2 entries and
                // Names(5) gives 5.
                return std::vector<std::string>(static_cast<size_t>(n.value_or(2)), "x");
              })
      .Method("Length", [](CallbackHost&, std::string_view s) { return s.size(); });
  lua.SetGlobal("host", LuaObject::Of(&host));
  ASSERT_TRUE(lua.Run(R"(
    host:Keep(function(n, text, v, go, twice)
      got = { n = n, text = text, y = v.y, name = go.name, doubled = twice(21) }
    end)
  )",
                      "keep.lua")
                  .ok);
  ASSERT_TRUE(host.kept.Valid());
  // Goes into Lua as an argument and is called there like any Lua function: twice(21) gives 42,
  // which the script stores in got.
  const std::function<int(int)> twice = [](int x) { return 2 * x; };
  // Passes an integer, a string, a vector, a scene object and a C++ function in one call. The
  // result is true when the callback ran without an error.
  EXPECT_TRUE(host.kept(7, std::string("seven"), Vector3(0, 3, 0), root, twice));
  EXPECT_EQ(Eval("return got.n"), LuaValue(int64_t{7}));
  EXPECT_EQ(Eval("return got.text"), LuaValue(std::string("seven")));
  EXPECT_EQ(Eval("return got.y"), LuaValue(3.0));
  EXPECT_EQ(Eval("return got.name"), LuaValue(std::string("Root")));
  EXPECT_EQ(Eval("return got.doubled"), LuaValue(int64_t{42}));
  EXPECT_THAT(host.kept.Where(), HasSubstr("keep.lua:2"));
  // Lists come back as sequence tables; optional and string_view parameters.
  EXPECT_EQ(Eval("return #host:Names()"), LuaValue(int64_t{2}));
  EXPECT_EQ(Eval("return #host:Names(5)"), LuaValue(int64_t{5}));
  EXPECT_EQ(Eval("return host:Length('four')"), LuaValue(int64_t{4}));
  EXPECT_THAT(Fails("host:Keep({})"), HasSubstr("function expected, got table"));
}

// Uses no fixture, because the state has to end inside the test while a copy of the callback lives
// on.
TEST(LuaFunctionLifetime, ACallbackOutlivingItsStateDoesNothing) {
  engine::LuaFunction kept;
  {
    LuaState lua;
    engine::LuaClass<CallbackHost>(lua.Binding(), "CallbackHost")
        .Method("Keep", [](CallbackHost& h, engine::LuaFunction fn) { h.kept = std::move(fn); });
    // Declared after the state, so the host and its own copy go first. Only the copy in the outer
    // variable is left when the state closes.
    CallbackHost host;
    lua.SetGlobal("host", LuaObject::Of(&host));
    ASSERT_TRUE(lua.Run("host:Keep(function() end)", "k.lua").ok);
    kept = host.kept;
    EXPECT_TRUE(kept());
  }
  // Closing the state makes the remaining handle invalid, and calling it returns false and does
  // nothing, whatever the arguments.
  EXPECT_FALSE(kept.Valid());
  EXPECT_FALSE(kept(1, 2));
}

TEST_F(EngineLuaBindingsTest, ScriptsSubscribeToTheEventPool) {
  engine::EventPool pool;
  lua.SetGlobal("events", LuaObject::Of(&pool));
  const int id = engine::OpenUIFormSuccessEventArgs::EventId;
  // FireNow delivers before it returns, so seen is filled by the end of the script. The listener
  // also stores the event in kept, on purpose, to have a handle that outlasts the delivery.
  ASSERT_TRUE(lua.Run(R"(
    seen = {}
    function onOpen(sender, e)
      seen[#seen + 1] = e.UIFormAssetName .. "#" .. e.SerialId .. ":" .. tostring(e.UserData)
      kept = e
    end
    events:Subscribe(OpenUIFormSuccessEventArgs.EventId, onOpen)
    local e = OpenUIFormSuccessEventArgs.Create()
    e.UIFormAssetName = "UIMain"
    e.SerialId = 4
    e.UserData = "from script"
    events:FireNow(nil, e)
  )",
                      "pool.lua")
                  .ok);
  EXPECT_EQ(pool.Count(id), 1u);
  EXPECT_EQ(Eval("return seen[1]"), LuaValue(std::string("UIMain#4:from script")));

  // Fired from C++, queued, delivered on Update.
  auto* e = engine::OpenUIFormSuccessEventArgs::Create();
  e->uiFormAssetName = "UISettings";
  e->serialId = 9;
  pool.Fire(nullptr, e);
  // Fire only queues the event, so the script has still seen just the first one until Update runs.
  EXPECT_EQ(Eval("return #seen"), LuaValue(int64_t{1}));
  pool.Update();
  // UserData was not set on the C++ side and reads as nil, hence the text after the colon.
  EXPECT_EQ(Eval("return seen[2]"), LuaValue(std::string("UISettings#9:nil")));
  // The event's arguments are gone after delivery.
  EXPECT_THAT(Fails("local n = kept.SerialId"),
              HasSubstr("attempt to use a destroyed OpenUIFormSuccessEventArgs"));

  EXPECT_EQ(Eval("return events:Unsubscribe(OpenUIFormSuccessEventArgs.EventId, onOpen)"),
            LuaValue(true));
  EXPECT_EQ(pool.Count(id), 0u);
  // Uses the handle returned by Subscribe, the second way to unsubscribe besides the function
  // itself. No event is fired under 77, so the number only has to be unused.
  EXPECT_EQ(Eval("local h = events:Subscribe(77, onOpen) return events:Count(77) == 1 and "
                 "events:Unsubscribe(77, h) and events:Count(77) == 0"),
            LuaValue(true));
  // Nothing is subscribed under this id any more, so the answer is false.
  EXPECT_EQ(Eval("return events:Unsubscribe(77, onOpen)"), LuaValue(false));
}

TEST_F(EngineLuaBindingsTest, TweensRunFromScripts) {
  engine::TweenManager tweens;
  lua.SetGlobal("tweens", LuaObject::Of(&tweens));
  auto* group = panel->AddComponent<engine::CanvasGroup>();
  Global("group", group);
  // The setters return the tween, so calls can be chained and the result stored. The fade waits
  // 0.5 and then runs for 0.5, which makes it end together with the scale at 1. The position tween
  // is killed before the first update.
  ASSERT_TRUE(lua.Run(R"(
    done, values = 0, {}
    local t = tweens:TweenScale(root.transform, Vector3.New(3, 3, 3), 1)
    t = t:SetEase(Ease.Linear):OnComplete(function() done = done + 1 end)
    scale = t
    tweens:TweenAlpha(group, 0, 0.5):SetEase(Ease.Linear):SetDelay(0.5)
    tweens:TweenValue(0, 10, 1, function(v) values[#values + 1] = v end):SetEase(Ease.Linear)
    killed = tweens:TweenPosition(root.transform, Vector3.New(5, 0, 0), 1)
    killed:Kill()
    tweens:DelayedCall(0.75, function() done = done + 100 end)
  )",
                      "tween.lua")
                  .ok);
  tweens.Update(0.5f, 0.5f);
  // Halfway through a linear tween from 1 to 3 the scale is 2.
  EXPECT_NEAR(root->transform()->localScale().x, 2.0f, 1e-4f);
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);  // still waiting for its delay
  EXPECT_EQ(Eval("return scale.IsActive"), LuaValue(true));
  tweens.Update(0.5f, 0.5f);
  EXPECT_NEAR(root->transform()->localScale().x, 3.0f, 1e-4f);
  EXPECT_NEAR(group->alpha(), 0.0f, 1e-4f);
  // The scale's completion adds 1 and the delayed call, due at 0.75 and so inside the second step,
  // adds 100.
  EXPECT_EQ(lua.GetGlobal("done"), LuaValue(int64_t{101}));
  // The last value is exactly the end value, with no rounding left over from the steps.
  EXPECT_EQ(Eval("return values[#values]"), LuaValue(10.0));
  // The killed tween never moved the root, which would otherwise stand at x = 5 by now.
  EXPECT_EQ(root->transform()->position(), Vector3(0.0f));
  EXPECT_EQ(Eval("return scale.IsActive or killed.IsActive"), LuaValue(false));
  EXPECT_THAT(Fails("tweens:TweenScale(nil, Vector3.one, 1)"), HasSubstr("no transform to tween"));
}

TEST_F(EngineLuaBindingsTest, TimeAndDebugAreStatics) {
  // Time is static and shared between tests, so it is reset here and again at the end to keep this
  // frame from leaking into others.
  engine::Time::Reset(false);
  engine::Time::BeginFrame(0.25f);
  EXPECT_EQ(Eval("return Time.deltaTime"), LuaValue(0.25));
  EXPECT_EQ(Eval("return Time.unscaledDeltaTime"), LuaValue(0.25));
  EXPECT_EQ(Eval("return Time.frameCount"), LuaValue(int64_t{engine::Time::frameCount()}));
  LogFile log;
  // LogError is given a number on purpose: it is written out as text, like the string.
  EXPECT_TRUE(lua.Run("Debug.Log('hello from a script')\nDebug.LogError(42)", "d.lua").ok);
  EXPECT_EQ(log.Count("[info] [lua] hello from a script"), 1);
  EXPECT_EQ(log.Count("[error] [lua] 42"), 1);
  engine::Time::Reset(false);
}

TEST_F(EngineLuaBindingsTest, CallingScriptListenersEachFrameAllocatesNothing) {
  ASSERT_TRUE(lua.Run("n = 0 button.onClick:AddListener(function() n = n + 1 end)\n"
                      "slider.onValueChanged:AddListener(function(v) last = v end)",
                      "frame.lua")
                  .ok);
  // One call of each kind before counting, so that whatever is set up on first use is not charged
  // to the loop.
  button->Click();
  slider->SetValue(0.1f);
  AllocationCounter::Start();
  for (int i = 0; i < 100; ++i) {
    button->Click();
    // Alternates between 0 and 1, so the slider really changes on every pass. The first step goes
    // from 0.1 to 0.
    slider->SetValue(static_cast<float>(i % 2));
  }
  EXPECT_EQ(AllocationCounter::Stop(), 0);
  // The warm-up click and the 100 counted ones make 101, so the loop did reach the script.
  EXPECT_EQ(lua.GetGlobal("n"), LuaValue(int64_t{101}));
}

}  // namespace
