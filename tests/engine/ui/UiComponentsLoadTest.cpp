/*
 * Checks how UI components are read from prefab JSON. UiLoadTest parses a small prefab,
 * instantiates it into a scene and compares the live component's fields with what was written. The
 * kBroken table does the reverse: each row holds a component with one bad field, and a
 * parameterised test expects an error naming that field. A last test checks the registry itself,
 * where the component names can be taken only once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "support/ComponentFieldCases.h"

namespace {

using engine::Color;
using engine::ComponentRegistry;
using engine::GameObject;
using engine::Prefab;
using engine::PrefabLoadResult;
using engine::Scene;
using engine::Vector2;
using ::testing::HasSubstr;

// Wraps one component's JSON in a prefab with a single object called Widget, so a test spells out
// only the fields it cares about.
std::string OneObject(const std::string& component) {
  return testsupport::OneObjectPrefab("Widget", component);
}

class UiLoadTest : public ::testing::Test {
 protected:
  // The render components are registered too, because the canvas test puts a Camera in its prefab
  // and an unregistered type would fail the parse.
  UiLoadTest() {
    EXPECT_TRUE(engine::RegisterUiComponents(registry));
    EXPECT_TRUE(engine::RegisterRenderComponents(registry));
  }

  // A parse error is reported here with its text, but the test carries on and gets null, so
  // callers assert on the pointer before using it. The scene owns the returned object, and objects
  // from earlier calls stay in it.
  GameObject* Instantiate(const std::string& json) {
    loaded = Prefab::Parse(json, "ui.json", registry);
    EXPECT_TRUE(loaded.ok()) << loaded.error.ToString();
    return loaded.ok() ? scene.Instantiate(*loaded.prefab) : nullptr;
  }
  template <typename T>
  T* Load(const std::string& component) {
    // Null means either that the prefab did not parse or that the object has no T. The template
    // argument has to match the "type" written in the JSON, as nothing else ties them together.
    GameObject* o = Instantiate(OneObject(component));
    return o ? o->GetComponent<T>() : nullptr;
  }

  ComponentRegistry registry;
  PrefabLoadResult loaded;
  Scene scene{"load"};
};

TEST_F(UiLoadTest, RectTransform) {
  auto* r = Load<engine::RectTransform>(R"({"type": "RectTransform", "anchoredPosition": [10, -4],
      "sizeDelta": [200, 50], "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0, 1]})");
  ASSERT_NE(r, nullptr);
  // Pairs with different halves, such as 10 and -4 or 200 and 50, would show up swapped axes.
  EXPECT_EQ(r->anchoredPosition, Vector2(10, -4));
  EXPECT_EQ(r->sizeDelta, Vector2(200, 50));
  EXPECT_EQ(r->anchorMin, Vector2(0, 1));
  EXPECT_EQ(r->anchorMax, Vector2(1, 1));
  EXPECT_EQ(r->pivot, Vector2(0, 1));
}

TEST_F(UiLoadTest, Text) {
  auto* t = Load<engine::Text>(R"({"type": "Text", "text": "FREE", "color": "#ff0000ff",
      "fontSize": 28, "alignment": "MiddleCenter", "raycastTarget": false})");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->text(), "FREE");
  // The hex digits are read as red, green, blue and alpha pairs, with ff as 1 and 00 as 0. The
  // extra parentheses are needed because the preprocessor would take the commas inside the braces
  // as separating macro arguments.
  EXPECT_EQ(t->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(t->fontSize(), 28);
  EXPECT_EQ(t->alignment, engine::Text::Alignment::MiddleCenter);
  EXPECT_FALSE(t->raycastTarget);
}

TEST_F(UiLoadTest, Image) {
  auto* i = Load<engine::Image>(R"({"type": "Image", "sprite": "UI/ring", "imageType": "Filled",
      "fillMethod": "Horizontal", "fillAmount": 0.25, "color": [0, 1, 0], "enabled": false})");
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->sprite, "UI/ring");
  // The JSON key is "imageType" although the member is called type, since "type" in a component
  // already names the component itself.
  EXPECT_EQ(i->type, engine::Image::Type::Filled);
  EXPECT_EQ(i->fillMethod, engine::Image::FillMethod::Horizontal);
  EXPECT_FLOAT_EQ(i->fillAmount(), 0.25f);
  // The JSON gives only three numbers; the missing alpha becomes 1, so the colour is opaque.
  EXPECT_EQ(i->color, (Color{0, 1, 0, 1}));
  EXPECT_FALSE(i->enabled());
}

TEST_F(UiLoadTest, CanvasGroup) {
  auto* g = Load<engine::CanvasGroup>(R"({"type": "CanvasGroup", "alpha": 0.5,
      "interactable": false, "blocksRaycasts": false, "ignoreParentGroups": true})");
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->alpha(), 0.5f);
  EXPECT_FALSE(g->interactable);
  EXPECT_FALSE(g->blocksRaycasts);
  EXPECT_TRUE(g->ignoreParentGroups);
}

// The camera is referred to by its "id", cam, and not by its object name, Cam. It sits beside the
// canvas, so the reference has to be resolved across the tree and not just within one object.
TEST_F(UiLoadTest, CanvasWithItsCamera) {
  GameObject* root = Instantiate(R"({"objects": [ {"name": "UI", "children": [
      {"name": "Cam", "id": "cam", "components": [ {"type": "Camera"} ]},
      {"name": "Canvas", "components": [ {"type": "Canvas", "renderMode": "ScreenSpaceCamera",
        "worldCamera": {"ref": "cam"}, "sortingOrder": 3, "planeDistance": 10} ]} ]} ]})");
  ASSERT_NE(root, nullptr);
  auto* canvas = root->transform()->Find("Canvas")->gameObject()->GetComponent<engine::Canvas>();
  auto* camera = root->transform()->Find("Cam")->gameObject()->GetComponent<engine::Camera>();
  ASSERT_TRUE(canvas && camera);
  EXPECT_EQ(canvas->renderMode, engine::Canvas::RenderMode::ScreenSpaceCamera);
  // Comparing pointers shows that the reference was tied to the Camera in this instantiated tree,
  // not merely stored as a name.
  EXPECT_EQ(canvas->worldCamera, camera);
  EXPECT_EQ(canvas->eventCamera(), camera);
  EXPECT_EQ(canvas->sortingOrder, 3);
  EXPECT_FLOAT_EQ(canvas->planeDistance, 10.0f);

  // A bare canvas takes the overlay mode, which needs no camera and so reports none for events.
  auto* overlay = Load<engine::Canvas>(R"({"type": "Canvas"})");
  EXPECT_EQ(overlay->renderMode, engine::Canvas::RenderMode::ScreenSpaceOverlay);
  EXPECT_EQ(overlay->eventCamera(), nullptr);
}

TEST_F(UiLoadTest, ButtonAndSlider) {
  auto* b = Load<engine::Button>(R"({"type": "Button", "interactable": false})");
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->interactable);
  // Click reports whether the click was taken, so a button loaded as not interactable answers
  // false.
  EXPECT_FALSE(b->Click());

  // The value has to lie within the limits given in the same JSON, here 3 between 1 and 5. The
  // slider rows of kBroken cover limits that cross and a value outside them.
  auto* s = Load<engine::Slider>(R"({"type": "Slider", "minValue": 1, "maxValue": 5,
      "value": 3, "wholeNumbers": true})");
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->minValue(), 1.0f);
  EXPECT_FLOAT_EQ(s->maxValue(), 5.0f);
  EXPECT_FLOAT_EQ(s->value(), 3.0f);
  EXPECT_TRUE(s->wholeNumbers());
}

TEST_F(UiLoadTest, ScalerToggleScrollbarAndInputField) {
  auto* c = Load<engine::CanvasScaler>(R"({"type": "CanvasScaler",
      "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
      "matchWidthOrHeight": 0.5})");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->uiScaleMode, engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(c->referenceResolution, Vector2(1080, 1920));
  EXPECT_FLOAT_EQ(c->matchWidthOrHeight, 0.5f);

  auto* t = Load<engine::Toggle>(R"({"type": "Toggle", "isOn": true, "interactable": false})");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->isOn());
  EXPECT_FALSE(t->interactable);

  // Zero is an accepted numberOfSteps, while the table below has -2 refused as negative.
  auto* s = Load<engine::Scrollbar>(R"({"type": "Scrollbar", "value": 0.4, "size": 0.5,
      "numberOfSteps": 0, "direction": "TopToBottom"})");
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->value(), 0.4f);
  EXPECT_FLOAT_EQ(s->size(), 0.5f);
  EXPECT_EQ(s->direction, engine::FillDirection::TopToBottom);

  // The text "12" suits both restrictions set beside it, being a decimal number and shorter than 6
  // characters.
  auto* f = Load<engine::InputField>(R"({"type": "InputField", "text": "12",
      "contentType": "DecimalNumber", "characterLimit": 6})");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->text(), "12");
  EXPECT_EQ(f->contentType, engine::InputField::ContentType::DecimalNumber);
  EXPECT_EQ(f->characterLimit(), 6);
}

TEST_F(UiLoadTest, LayoutGroupsDragAreaAndFormLogic) {
  auto* h = Load<engine::HorizontalLayoutGroup>(R"({"type": "HorizontalLayoutGroup",
      "padding": [1, 2, 3, 4], "spacing": 5, "childAlignment": "MiddleCenter",
      "childControlWidth": true, "childForceExpandWidth": true})");
  ASSERT_NE(h, nullptr);
  // The four padding numbers land in the Vector4 in the order written. Each is different, so two
  // swapped sides would be caught.
  EXPECT_EQ(h->padding, engine::Vector4(1, 2, 3, 4));
  EXPECT_FLOAT_EQ(h->spacing, 5.0f);
  EXPECT_EQ(h->childAlignment, engine::Text::Alignment::MiddleCenter);
  EXPECT_TRUE(h->childControlWidth && h->childForceExpandWidth);
  // These two are left out of the JSON, so this pins their default of false and shows that the
  // width flags do not switch on their height counterparts.
  EXPECT_FALSE(h->childControlHeight || h->childForceExpandHeight);

  // Given nothing but its type, so this checks that the component loads with every field left at
  // its default.
  ASSERT_NE(Load<engine::VerticalLayoutGroup>(R"({"type": "VerticalLayoutGroup"})"), nullptr);
  // Spacing is a pair here, one number per axis, while the horizontal group above takes a single
  // number.
  auto* g = Load<engine::GridLayoutGroup>(R"({"type": "GridLayoutGroup", "cellSize": [80, 90],
      "spacing": [4, 6], "startAxis": "Vertical", "constraint": "FixedRowCount",
      "constraintCount": 3})");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->cellSize, Vector2(80, 90));
  EXPECT_EQ(g->startAxis, engine::GridLayoutGroup::Axis::Vertical);
  EXPECT_EQ(g->constraint, engine::GridLayoutGroup::Constraint::FixedRowCount);
  EXPECT_EQ(g->constraintCount, 3);

  auto* d = Load<engine::DragArea>(R"({"type": "DragArea", "useDragThreshold": false})");
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->UsesDragThreshold());
  ASSERT_NE(Load<engine::UIFormLogic>(R"({"type": "UIFormLogic"})"), nullptr);
}

using BrokenCase = testsupport::BrokenFieldCase;

// Each row gives a test name, the component JSON, the "Type.field" the error must name and a piece
// of its message. Keep one fault per row, so it is clear which check answered. When two fields
// disagree one is blamed: minValue 3 with maxValue 1 is reported on Slider.maxValue. An unknown
// key such as "onClick" is an error and not skipped, so a misspelt field cannot pass unnoticed.
const BrokenCase kBroken[] = {
    {"rect_size", R"({"type": "RectTransform", "sizeDelta": [1, 2, 3]})", "RectTransform.sizeDelta",
     "expected an array of 2 numbers"},
    {"text_type", R"({"type": "Text", "text": 5})", "Text.text", "expected a string"},
    {"text_font_size", R"({"type": "Text", "fontSize": 0})", "Text.fontSize", "above 0"},
    {"text_alignment", R"({"type": "Text", "alignment": "Middle"})", "Text.alignment",
     "unknown value 'Middle'"},
    {"image_fill_range", R"({"type": "Image", "fillAmount": 1.5})", "Image.fillAmount",
     "between 0 and 1"},
    {"image_fill_type", R"({"type": "Image", "fillAmount": "half"})", "Image.fillAmount",
     "expected a number"},
    {"image_type", R"({"type": "Image", "imageType": "Radial"})", "Image.imageType",
     "expected one of Simple, Sliced, Tiled, Filled"},
    {"image_colour", R"({"type": "Image", "color": "red"})", "Image.color", "expected a colour"},
    {"group_alpha", R"({"type": "CanvasGroup", "alpha": -0.1})", "CanvasGroup.alpha",
     "between 0 and 1"},
    {"group_flag", R"({"type": "CanvasGroup", "interactable": "no"})", "CanvasGroup.interactable",
     "expected a boolean"},
    {"canvas_mode", R"({"type": "Canvas", "renderMode": "Screen"})", "Canvas.renderMode",
     "unknown value 'Screen'"},
    {"canvas_camera_ref", R"({"type": "Canvas", "worldCamera": {"ref": "nowhere"}})",
     "Canvas.worldCamera", "dangling reference"},
    {"button_flag", R"({"type": "Button", "interactable": 1})", "Button.interactable",
     "expected a boolean"},
    {"button_unknown", R"({"type": "Button", "onClick": "Close"})", "Button.onClick",
     "unknown field"},
    {"slider_range", R"({"type": "Slider", "minValue": 3, "maxValue": 1})", "Slider.maxValue",
     "below minValue"},
    {"slider_value", R"({"type": "Slider", "maxValue": 10, "value": 11})", "Slider.value",
     "between minValue and maxValue"},
    {"slider_direction", R"({"type": "Slider", "direction": "Up"})", "Slider.direction",
     "unknown value 'Up'"},
    {"scaler_factor", R"({"type": "CanvasScaler", "scaleFactor": 0})", "CanvasScaler.scaleFactor",
     "above 0"},
    {"scaler_reference", R"({"type": "CanvasScaler", "referenceResolution": [0, 10]})",
     "CanvasScaler.referenceResolution", "above 0"},
    {"scaler_match", R"({"type": "CanvasScaler", "matchWidthOrHeight": 2})",
     "CanvasScaler.matchWidthOrHeight", "between 0 and 1"},
    {"scrollbar_size", R"({"type": "Scrollbar", "size": 1.5})", "Scrollbar.size",
     "between 0 and 1"},
    {"scrollbar_steps", R"({"type": "Scrollbar", "numberOfSteps": -2})", "Scrollbar.numberOfSteps",
     "negative"},
    {"toggle_graphic", R"({"type": "Toggle", "graphic": {"ref": "nowhere"}})", "Toggle.graphic",
     "dangling reference"},
    {"input_content", R"({"type": "InputField", "contentType": "Email"})", "InputField.contentType",
     "unknown value 'Email'"},
    {"input_limit", R"({"type": "InputField", "characterLimit": -1})", "InputField.characterLimit",
     "negative"},
    {"grid_count", R"({"type": "GridLayoutGroup", "constraintCount": 0})",
     "GridLayoutGroup.constraintCount", "at least 1"},
    {"row_alignment", R"({"type": "HorizontalLayoutGroup", "childAlignment": "Centre"})",
     "HorizontalLayoutGroup.childAlignment", "unknown value 'Centre'"},
    {"drag_unknown", R"({"type": "DragArea", "speed": 2})", "DragArea.speed", "unknown field"},
};

// Empty, because the rows need no shared state: each test builds its own registry and takes its
// case from GetParam().
class UiBrokenFieldTest : public ::testing::TestWithParam<BrokenCase> {};

// The UI components alone are enough here, since no row uses a type from the render set. "Widget"
// matches the object name that the rows' components are wrapped in.
TEST_P(UiBrokenFieldTest, FailsNamingTheField) {
  ComponentRegistry registry;
  ASSERT_TRUE(engine::RegisterUiComponents(registry));
  testsupport::ExpectFailsNamingTheField(registry, GetParam(), "Widget");
}

// Names each test after its row, so a failure reads as "slider_range" and not as an index. Row
// names therefore have to be unique and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ui, UiBrokenFieldTest, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UiRegistryTest, NamesAreTakenOnce) {
  ComponentRegistry registry;
  ASSERT_TRUE(engine::RegisterUiComponents(registry));
  // Spelled out by hand so that a type dropped from the registration fails here by name. A new UI
  // component should be added to this list as well.
  for (const char* name :
       {"RectTransform", "Text", "Image", "CanvasGroup", "Canvas", "Button", "Slider",
        "CanvasScaler", "Toggle", "Scrollbar", "InputField", "HorizontalLayoutGroup",
        "VerticalLayoutGroup", "GridLayoutGroup", "DragArea", "UIFormLogic"})
    EXPECT_NE(registry.Find(name), nullptr) << name;
  // The names are already taken in this registry, so registering the same set again reports
  // failure instead of silently replacing the entries.
  EXPECT_FALSE(engine::RegisterUiComponents(registry));
}

}  // namespace
