/*
 * Sends synthetic presses, drags and typed text through UI trees built from JSON and checks which
 * widget answers and with what value. A fixture or test parses a prefab, or opens forms through a
 * UIManager, then finds components, adds listeners and drives UIInput with points in screen
 * pixels, y growing upward. Listeners append to local or fixture vectors, so the expectations
 * check the order of events as well as their content. UIInput, Screen and Paths hold process-wide
 * state, so the set-up must run before any input and the tear-down must restore them for the next
 * test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Paths.h"
#include "engine/core/Screen.h"
#include "engine/framework/EventPool.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UiComponents.h"
#include "support/TempDir.h"

namespace {

using engine::GameObject;
using engine::UIInput;
using engine::Vector2;
using ::testing::ElementsAre;

// A RectTransform at (x, y) from the parent's lower-left corner, w x h, as JSON.
std::string Rect(float x, float y, float w, float h) {
  // With both anchors and the pivot at zero, anchoredPosition is the lower-left corner and
  // sizeDelta the plain size: Rect(0, 200, 400, 50) covers x 0 to 400 and y 200 to 250. The result
  // is one bare JSON object, so the caller supplies the commas around it.
  return R"({"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
             "pivot": [0, 0], "anchoredPosition": [)" +
         std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [)" + std::to_string(w) +
         ", " + std::to_string(h) + "]}";
}

// Every widget on one canvas, on a 1000 x 2000 screen at scale 1.
const std::string kWidgets = R"({"objects": [{"name": "Canvas", "components": [
    {"type": "RectTransform"}, {"type": "Canvas"}], "children": [
  {"name": "Toggle", "components": [)" +
                             Rect(0, 0, 100, 100) + R"(, {"type": "Image"},
      {"type": "Toggle", "graphic": {"ref": "check"}}],
    "children": [{"name": "Check", "components": [)" +
                             Rect(10, 10, 80, 80) + R"(,
      {"type": "Image", "id": "check", "raycastTarget": false}]}]},
  {"name": "Slider", "components": [)" +
                             Rect(0, 200, 400, 50) + R"(, {"type": "Image"},
      {"type": "Slider", "minValue": 0, "maxValue": 10, "wholeNumbers": true,
       "fillRect": {"ref": "fill"}}],
    "children": [{"name": "Fill", "components": [{"type": "RectTransform", "id": "fill",
      "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]}]},
  {"name": "Scrollbar", "components": [)" +
                             Rect(0, 300, 400, 50) + R"(, {"type": "Image"},
      {"type": "Scrollbar", "size": 0.25, "handleRect": {"ref": "handle"}}],
    "children": [{"name": "Handle", "components": [{"type": "RectTransform", "id": "handle",
      "sizeDelta": [0, 0]}, {"type": "Image"}]}]},
  {"name": "Input", "components": [)" +
                             Rect(0, 400, 400, 60) + R"(, {"type": "Image"},
      {"type": "InputField", "contentType": "IntegerNumber", "characterLimit": 3,
       "textComponent": {"ref": "label"}, "placeholder": {"ref": "hint"}}],
    "children": [{"name": "Label", "components": [)" +
                             Rect(0, 0, 400, 60) + R"(,
                   {"type": "Text", "id": "label", "raycastTarget": false}]},
                 {"name": "Hint", "components": [)" +
                             Rect(0, 0, 400, 60) + R"(,
                   {"type": "Text", "id": "hint", "text": "0", "raycastTarget": false}]}]},
  {"name": "Button", "components": [)" +
                             Rect(500, 0, 200, 100) + R"(, {"type": "Image"},
      {"type": "Button"}],
    "children": [{"name": "Icon", "components": [)" +
                             Rect(50, 25, 50, 50) + R"(,
      {"type": "Image"}]}]},
  {"name": "Map", "components": [)" +
                             Rect(0, 1000, 1000, 500) + R"(,
      {"type": "Image", "color": [0, 0, 0, 0]}, {"type": "DragArea"}],
    "children": [{"name": "Pin", "components": [)" +
                             Rect(100, 100, 100, 100) + R"(,
      {"type": "Image"}, {"type": "Button"}]}]}
]}]})";

// Builds a new scene from kWidgets for each test. The canvas has no scaler, so canvas units equal
// screen pixels and the numbers in the JSON can be used directly as click positions.
class WidgetRoutingTest : public ::testing::Test {
 protected:
  WidgetRoutingTest() {
    UIInput::Reset();
    engine::Screen::SetResolution(1000, 2000, false);
    // The registry must know the component types before Parse is given it, since the JSON names
    // them by string.
    engine::RegisterUiComponents(registry);
    auto loaded = engine::Prefab::Parse(kWidgets, "widgets.json", registry);
    // A fatal ASSERT cannot be used in a constructor, so a parse error is recorded here and root
    // stays null. Find needs a root that has loaded.
    EXPECT_TRUE(loaded.ok()) << loaded.error.ToString();
    if (loaded.ok()) root = scene.Instantiate(*loaded.prefab);
  }
  // The body runs before the members are destroyed, so the pointer state is reset while the scene
  // and its widgets still exist.
  ~WidgetRoutingTest() override {
    UIInput::Reset();
    engine::Screen::Reset();
  }
  // The path starts below the root canvas, so it is "Toggle/Check" and not "Canvas/Toggle/Check".
  // A path that leads nowhere gives null instead of a crash.
  template <typename T>
  T* Find(const char* path) const {
    engine::Transform* t = root->transform()->Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
  }
  // Presses at from, visits the moves in order and releases at the last one. With an empty list
  // the release falls on the starting point, which makes it a plain click.
  static void Drag(Vector2 from, std::initializer_list<Vector2> moves) {
    UIInput::PointerDown(from);
    Vector2 last = from;
    for (Vector2 m : moves) UIInput::PointerMove(last = m);
    UIInput::PointerUp(last);
  }

  // Declared before the scene, so it is destroyed after it.
  engine::ComponentRegistry registry;
  engine::Scene scene{"widgets"};
  // The Canvas object of kWidgets, which belongs to the scene.
  GameObject* root = nullptr;
};

TEST_F(WidgetRoutingTest, AToggleFlipsOnEachClickWhileInteractable) {
  auto* toggle = Find<engine::Toggle>("Toggle");
  auto* check = Find<engine::Image>("Toggle/Check");
  ASSERT_TRUE(toggle && check);
  EXPECT_FALSE(check->enabled());  // follows isOn from the start
  std::vector<bool> changes;
  toggle->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
  UIInput::Click({50, 50});  // on the checkmark, which is no raycast target
  UIInput::Click({50, 50});
  UIInput::Click({50, 50});
  EXPECT_THAT(changes, ElementsAre(true, false, true));
  EXPECT_TRUE(check->enabled());
  // Three flips have left the toggle on. A fourth flip would turn it off, so isOn staying true
  // shows that the click was ignored.
  toggle->interactable = false;
  UIInput::Click({50, 50});
  EXPECT_TRUE(toggle->isOn());
}

// The button covers x 500 to 700 and y 0 to 100, and its icon x 550 to 600 and y 25 to 75. A click
// needs both ends of the gesture inside the button, and a press on the icon counts because the
// event goes up to the parent.
TEST_F(WidgetRoutingTest, AButtonClicksOnlyWhenPressedAndReleasedOverIt) {
  auto* button = Find<engine::Button>("Button");
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  UIInput::Click({575, 50});  // on the icon, a child: the button above takes it
  EXPECT_EQ(clicks, 1);
  Drag({600, 50}, {{900, 50}});  // released beside it
  Drag({900, 50}, {{600, 50}});  // pressed beside it
  EXPECT_EQ(clicks, 1);
  // No ancestor of this button handles drags, so a long move leaves the click alive. The pin
  // inside the Map behaves differently, because its parent is a DragArea.
  Drag({510, 50}, {{690, 90}});  // moved past the threshold but still over it
  EXPECT_EQ(clicks, 2);
}

// The slider is 400 wide for values 0 to 10, so x = 200 gives 200 / 400 * 10 = 5. The press sets
// the value at once, and later moves count even when they leave the widget's rectangle. Four
// changes are expected for five events, as the release at an unchanged position reports nothing.
TEST_F(WidgetRoutingTest, ASliderFollowsThePressAndTheDrag) {
  auto* slider = Find<engine::Slider>("Slider");
  auto* fill = Find<engine::RectTransform>("Slider/Fill");
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  UIInput::PointerDown({200, 225});
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.5f);
  UIInput::PointerMove({450, 225});  // beyond the end: clamped
  UIInput::PointerMove({-50, 230});
  UIInput::PointerMove({121, 230});  // 3.025 rounds to 3
  UIInput::PointerUp({121, 230});
  EXPECT_THAT(values, ElementsAre(5.0f, 10.0f, 0.0f, 3.0f));
  // The fill follows the rounded value, 3 / 10, and not the raw pointer position, which would give
  // 0.3025.
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.3f);
}

TEST_F(WidgetRoutingTest, AScrollbarCentresItsHandleUnderThePointer) {
  auto* bar = Find<engine::Scrollbar>("Scrollbar");
  auto* handle = Find<engine::RectTransform>("Scrollbar/Handle");
  // 400 wide with a 100-wide handle: the handle's centre travels from 50 to 350.
  UIInput::PointerDown({200, 325});
  // (200 - 50) / 300 = 0.5. The handle then starts at 0.5 * (1 - 0.25) = 0.375 of the bar and ends
  // a quarter further, at 0.625.
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);
  EXPECT_FLOAT_EQ(handle->anchorMin.x, 0.375f);
  EXPECT_FLOAT_EQ(handle->anchorMax.x, 0.625f);
  // 380 lies past the last centre position, 350, so the value is clamped to 1.
  UIInput::PointerMove({380, 325});
  EXPECT_FLOAT_EQ(bar->value(), 1.0f);
  // (125 - 50) / 300 = 0.25, which is exactly halfway between two of the steps set below.
  UIInput::PointerMove({125, 325});
  EXPECT_FLOAT_EQ(bar->value(), 0.25f);
  UIInput::PointerUp({125, 325});
  // Setting the steps snaps the current value without a pointer event, and the tie at 0.25 goes up
  // to 0.5.
  bar->SetNumberOfSteps(3);  // 0, 0.5, 1
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);
}

// The first move of 3 pixels is below the threshold and reports nothing. The next one starts the
// drag, and its delta is counted from the previous move, 520 - 503 = 17, not from the press. That
// same move yields both begin and drag, and on release the up event comes before the end event.
// The Map's image is fully transparent but still receives the pointer.
TEST_F(WidgetRoutingTest, ADragAreaGetsBeginDragAndEndPastTheThreshold) {
  auto* area = Find<engine::DragArea>("Map");
  std::vector<std::string> seen;
  // Makes a listener that logs its label and the delta cut to whole numbers. The label pointer is
  // captured by value because the parameter is gone once record returns, while seen is captured by
  // reference and must outlive the listeners' calls.
  auto record = [&](const char* what) {
    return [&seen, what](const engine::PointerEventData& e) {
      seen.push_back(std::string(what) + " " + std::to_string(int(e.delta.x)) + "," +
                     std::to_string(int(e.delta.y)));
    };
  };
  area->onPointerDown.AddListener(record("down"));
  area->onBeginDrag.AddListener(record("begin"));
  area->onDrag.AddListener(record("drag"));
  area->onEndDrag.AddListener(record("end"));
  area->onPointerUp.AddListener(record("up"));
  Drag({500, 1400}, {{503, 1400}, {520, 1400}, {540, 1410}});
  EXPECT_THAT(
      seen, ElementsAre("down 0,0", "begin 17,0", "drag 17,0", "drag 20,10", "up 0,0", "end 0,0"));
}

TEST_F(WidgetRoutingTest, ADragAreaWithoutThresholdDragsFromTheFirstMove) {
  auto* area = Find<engine::DragArea>("Map");
  // With the threshold off, a move of a single pixel is already reported as a drag.
  area->useDragThreshold = false;
  std::vector<Vector2> canvasPoints;
  area->onDrag.AddListener(
      [&](const engine::PointerEventData& e) { canvasPoints.push_back(e.canvasPosition); });
  Drag({500, 1400}, {{501, 1400}, {503, 1401}});
  EXPECT_THAT(canvasPoints, ElementsAre(Vector2(501, 1400), Vector2(503, 1401)));
}

// The pin covers x 100 to 200 and y 1100 to 1200 inside the Map. Once the pointer has moved 20
// pixels, the gesture belongs to the drag area and the pin's click is cancelled, even though the
// release is over the pin again. The second gesture, without movement, clicks as usual, so the
// cancellation ends with its press.
TEST_F(WidgetRoutingTest, DraggingFromAButtonInADragAreaDragsAndDoesNotClick) {
  auto* pin = Find<engine::Button>("Map/Pin");
  auto* area = Find<engine::DragArea>("Map");
  int clicks = 0;
  int drags = 0;
  pin->onClick.AddListener([&] { ++clicks; });
  area->onDrag.AddListener([&](const engine::PointerEventData&) { ++drags; });
  Drag({150, 1150}, {{170, 1150}, {150, 1150}});  // ends back on the pin
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(drags, 2);
  UIInput::Click({150, 1150});
  EXPECT_EQ(clicks, 1);
}

// Follows one edit from unfocused to focused and back. Typing has an effect only between the click
// on the field and the press elsewhere, the label mirrors the text, and the hint shows while the
// text is empty.
TEST_F(WidgetRoutingTest, AnInputFieldTakesTypingWhileFocused) {
  auto* field = Find<engine::InputField>("Input");
  auto* label = Find<engine::Text>("Input/Label");
  auto* hint = Find<engine::Text>("Input/Hint");
  std::vector<std::string> ended;
  field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
  UIInput::TypeText("9");  // not focused yet
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(hint->enabled());

  UIInput::Click({200, 430});
  EXPECT_TRUE(field->isFocused());
  // The minus, 1 and 2 are taken and the letter is dropped. That makes three characters, so the
  // later digits no longer fit, and the dot is not allowed in an integer.
  UIInput::TypeText("-1a2.34");  // digits and a leading minus, at most 3 characters
  EXPECT_EQ(field->text(), "-12");
  EXPECT_EQ(label->text(), "-12");
  EXPECT_FALSE(hint->enabled());
  UIInput::Backspace();
  EXPECT_EQ(field->text(), "-1");

  UIInput::Click({50, 50});  // a press elsewhere ends the edit
  EXPECT_FALSE(field->isFocused());
  // The listener hears once, with the text as it stood after the backspace.
  EXPECT_THAT(ended, ElementsAre("-1"));
  UIInput::TypeText("5");
  EXPECT_EQ(field->text(), "-1");
}

// Two overlapping buttons A and B (B later in the hierarchy) on one canvas, and a nested canvas
// holding button C at the same place.
const std::string kStack = R"({"objects": [{"name": "Canvas", "components": [
    {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 5}], "children": [
  {"name": "A", "components": [)" +
                           Rect(0, 0, 100, 100) + R"(, {"type": "Image"},
                                 {"type": "Button"}]},
  {"name": "Nested", "components": [)" +
                           Rect(0, 0, 100, 100) + R"(,
      {"type": "Canvas", "sortingOrder": 4}],
    "children": [{"name": "C", "components": [)" +
                           Rect(0, 0, 100, 100) + R"(,
      {"type": "Image"}, {"type": "Button"}]}]},
  {"name": "B", "components": [)" +
                           Rect(0, 0, 100, 100) + R"(, {"type": "Image"},
                                 {"type": "Button"}]}]}]})";

// A 1000 x 2000 screen and a fresh pointer for one test.
struct InputScope {
  // For tests without a fixture. Declare it before the scene: locals are destroyed in reverse
  // order, so the reset then runs after the scene is gone.
  InputScope() {
    UIInput::Reset();
    engine::Screen::SetResolution(1000, 2000, false);
  }
  ~InputScope() {
    UIInput::Reset();
    engine::Screen::Reset();
  }
};

// Three buttons share one square, so the click log shows which one is drawn on top. Changes to
// sortingOrder or to the active state count from the next click, with no layout call in between.
TEST(DrawOrderRoutingTest, LaterSiblingsAndHigherNestedCanvasesAreOnTop) {
  InputScope scope;
  engine::ComponentRegistry registry;
  engine::RegisterUiComponents(registry);
  auto loaded = engine::Prefab::Parse(kStack, "stack.json", registry);
  ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
  engine::Scene scene;
  GameObject* root = scene.Instantiate(*loaded.prefab);
  std::vector<std::string> clicks;
  // The path is captured by value because the loop variable changes, and clicks by reference so
  // that the three listeners share one log.
  for (const char* path : {"A", "B", "Nested/C"})
    root->transform()
        ->Find(path)
        ->gameObject()
        ->GetComponent<engine::Button>()
        ->onClick.AddListener([&clicks, path] { clicks.emplace_back(path); });
  auto* nested = root->transform()->Find("Nested")->gameObject()->GetComponent<engine::Canvas>();

  UIInput::Click({50, 50});  // the nested canvas sorts below its parent: B, drawn last, wins
  nested->sortingOrder = 6;
  UIInput::Click({50, 50});
  nested->sortingOrder = 5;  // level with its parent: the nested one is drawn over it
  UIInput::Click({50, 50});
  // B would cover A, and the nested canvas at 0 now sorts below the parent's 5, so A is the
  // topmost one left.
  root->transform()->Find("B")->gameObject()->SetActive(false);
  nested->sortingOrder = 0;
  UIInput::Click({50, 50});
  EXPECT_THAT(clicks, ElementsAre("B", "Nested/C", "Nested/C", "A"));
}

// Each of these Chinese characters takes three bytes in UTF-8, so a byte limit of 2 would not hold
// even one. The second text shows that filtering comes before the limit: cutting "a-b金c" to two
// characters first would leave just "a".
TEST(InputFieldTest, LimitsCountCharactersNotBytes) {
  engine::InputField field;
  field.SetCharacterLimit(2);
  field.SetText("金币多");
  EXPECT_EQ(field.text(), "金币");
  field.contentType = engine::InputField::ContentType::Alphanumeric;
  field.SetText("a-b金c");
  EXPECT_EQ(field.text(), "ab");
}

// ---- across forms --------------------------------------------------------------------------

// A full-screen form at canvas scale 2 with one button in the middle of the screen.
std::string FormLayout(const std::string& name, int sortingOrder) {
  // The button has no anchors of its own and relies on the centred defaults. Its 200 x 100 units
  // at scale 2 cover 400 x 200 pixels, x 300 to 700 and y 900 to 1100. The name goes into the JSON
  // unescaped, so it must contain no quotes.
  return R"({"objects": [{"name": ")" + name + R"(", "components": [
      {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": )" +
         std::to_string(sortingOrder) + R"(},
      {"type": "CanvasScaler", "uiScaleMode": "ConstantPixelSize", "scaleFactor": 2},
      {"type": "CanvasGroup"}, {"type": "UIFormLogic"}],
    "children": [{"name": "Ok", "components": [{"type": "RectTransform",
      "sizeDelta": [200, 100]}, {"type": "Image"}, {"type": "Button"}]}]}]})";
}

// Opens Front and Back, two forms whose buttons cover the same pixels, so one click at the centre
// tells which form gets the pointer.
class FormRoutingTest : public ::testing::Test {
 protected:
  FormRoutingTest() {
    UIInput::Reset();
    engine::Screen::SetResolution(1000, 2000, false);
    engine::RegisterUiComponents(registry);
    // Must come before the first OpenUIForm, because the forms are opened by bare name and their
    // files lie in this directory.
    engine::Paths::SetContentRoot(content.path());
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // form is opened from it.
    std::ofstream(content / "Front.json") << FormLayout("Front", 10);
    std::ofstream(content / "Back.json") << FormLayout("Back", 0);
    std::ofstream(content / "Cover.json")
        << R"({"objects": [{"name": "Cover", "components": [{"type": "Canvas"},
              {"type": "UIFormLogic"}]}]})";
    // The second argument is the group's depth: Top lies above Middle. Both groups exist before a
    // form is opened in them.
    ui.AddUIGroup("Middle", 1);
    ui.AddUIGroup("Top", 2);
    // Front opens first, so Back is on top of the group: only the sorting orders decide.
    front = OpenButton("Front");
    back = OpenButton("Back");
    front->onClick.AddListener([this] { clicks.push_back("front"); });
    back->onClick.AddListener([this] { clicks.push_back("back"); });
  }
  ~FormRoutingTest() override {
    // Closes down the manager while the scene, the registry and the content directory still exist.
    ui.Shutdown();
    UIInput::Reset();
    engine::Screen::Reset();
    engine::Paths::Reset();
  }
  // Runs one Update between the request and the lookup, so that the manager has a step in which to
  // finish opening. Returns null if no form is found under the id.
  engine::Button* OpenButton(const std::string& name) {
    const int id = ui.OpenUIForm(name, "Middle");
    ui.Update(0, 0);
    engine::UIFormLogic* form = ui.GetUIForm(id);
    return form ? form->GetComponentInChildren<engine::Button>() : nullptr;
  }
  engine::Canvas* CanvasOf(engine::Button* b) { return b->GetComponentInParent<engine::Canvas>(); }
  void ClickCentre() { UIInput::Click({500, 1000}); }

  testsupport::TempDir content{"ui-routing"};
  engine::ComponentRegistry registry;
  engine::EventPool events;
  engine::Scene scene{"forms"};
  // Built from events, scene and registry, so it must stay declared below them.
  engine::UIManager ui{events, scene, nullptr, registry};
  engine::Button* front = nullptr;
  engine::Button* back = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(FormRoutingTest, TheHighestSortingOrderTakesThePointer) {
  ASSERT_TRUE(front && back);
  ClickCentre();
  // Front falls from 10 to -1, below Back's 0, so the same click now reaches Back.
  CanvasOf(front)->sortingOrder = -1;
  ClickCentre();
  EXPECT_THAT(clicks, ElementsAre("front", "back"));
  // Canvas units: the 200 x 100 button sits at the centre of a 500 x 1000 canvas.
  EXPECT_EQ(CanvasOf(front)->size(), Vector2(500, 1000));
  // Half the button is 100 units, or 200 pixels: 198 pixels from the centre hits and 202 misses.
  // Front still sorts below, so the hit goes to Back.
  UIInput::Click({500 + 2 * 99, 1000});   // inside, in screen pixels
  UIInput::Click({500 + 2 * 101, 1000});  // just outside
  EXPECT_THAT(clicks, ElementsAre("front", "back", "back"));
}

// With both orders at 0, the form depth decides inside a group and the group depth between groups.
// Refocusing brings a form to the top of its own group only, which is why Back in Middle cannot
// pass the form in Top at the end.
TEST_F(FormRoutingTest, AtEqualSortingOrdersTheGroupAndTheFormDepthsDecide) {
  CanvasOf(front)->sortingOrder = 0;
  ClickCentre();  // Back opened last: on top of the group
  ui.RefocusUIForm(front->GetComponentInParent<engine::UIFormLogic>());
  ClickCentre();
  const int top = ui.OpenUIForm("Back", "Top");  // a second Back, in the deeper group
  ui.Update(0, 0);
  ui.GetUIForm(top)->GetComponentInChildren<engine::Button>()->onClick.AddListener(
      [this] { clicks.push_back("top"); });
  ui.RefocusUIForm(back->GetComponentInParent<engine::UIFormLogic>());
  ClickCentre();
  EXPECT_THAT(clicks, ElementsAre("back", "front", "top"));
}

// Turning off blocksRaycasts lets the click fall through to Back. Turning off interactable does
// not: Front still catches the click and ignores it, so neither button adds a second entry.
TEST_F(FormRoutingTest, AGroupThatBlocksNoRaycastsLetsThePointerThrough) {
  front->GetComponentInParent<engine::CanvasGroup>()->blocksRaycasts = false;
  ClickCentre();
  front->GetComponentInParent<engine::CanvasGroup>()->blocksRaycasts = true;
  front->GetComponentInParent<engine::CanvasGroup>()->interactable = false;  // still blocks
  ClickCentre();
  EXPECT_THAT(clicks, ElementsAre("back"));
}

TEST_F(FormRoutingTest, PausedFormsTakeNoPointerEvents) {
  // Cover has no image that could catch the pointer, so the missing clicks come from pausing the
  // forms beneath it.
  const int cover = ui.OpenUIForm("Cover", "Middle", 0, /*pauseCovered=*/true);
  ui.Update(0, 0);
  ClickCentre();
  EXPECT_TRUE(clicks.empty());
  // No Update follows, so closing the cover must resume the forms at once.
  ui.CloseUIForm(cover);
  ClickCentre();
  EXPECT_THAT(clicks, ElementsAre("front"));
}

TEST_F(FormRoutingTest, AClosedFormTakesNothingMore) {
  ui.CloseUIForm(front->GetComponentInParent<engine::UIFormLogic>());
  ClickCentre();
  EXPECT_THAT(clicks, ElementsAre("back"));
}

// After the close, the release falls on Back's button, but Back was not the one pressed, so it
// must not click either.
TEST_F(FormRoutingTest, AFormClosedDuringAPressGetsNoClick) {
  UIInput::PointerDown({500, 1000});
  ui.CloseUIForm(front->GetComponentInParent<engine::UIFormLogic>());
  UIInput::PointerUp({500, 1000});
  EXPECT_TRUE(clicks.empty());
}

}  // namespace
