/*
 * Exercises the UI widgets in three ways: single widgets built on the stack, a scene tree with two
 * nested groups above one button, and a slider. The tree and slider fixtures register listeners in
 * their constructors that append to a vector, so a test reads that vector to see which callbacks
 * ran, in what order or with what value. The click rules come from a table whose rows alter a
 * fresh tree before the same checks run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

using engine::Button;
using engine::CanvasGroup;
using engine::GameObject;
using engine::Image;
using engine::Scene;
using engine::Slider;
using engine::Vector2;

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ImageTest, FillAmountIsClampedToTheUnitRange) {
  // NaN compares false with both bounds, so a clamp built from comparisons alone can let it
  // through; the last row demands 0 for it.
  const struct {
    float in, out;
  } cases[] = {{0.3f, 0.3f}, {0.0f, 0.0f}, {1.0f, 1.0f},  {-0.5f, 0.0f},
               {1.5f, 1.0f}, {kInf, 1.0f}, {-kInf, 0.0f}, {std::nanf(""), 0.0f}};
  for (const auto& c : cases) {
    Image image;
    image.SetFillAmount(c.in);
    EXPECT_FLOAT_EQ(image.fillAmount(), c.out) << "in " << c.in;
  }
}

TEST(ImageTest, OverrideSpriteWinsWhileSet) {
  Image image;
  image.sprite = "UI/gold";
  EXPECT_EQ(image.activeSprite(), "UI/gold");
  image.overrideSprite = "UI/ad";
  EXPECT_EQ(image.activeSprite(), "UI/ad");
  image.overrideSprite.clear();
  EXPECT_EQ(image.activeSprite(), "UI/gold");
}

TEST(TextTest, TextAndFontSize) {
  engine::Text text;
  text.SetText("1.5k");
  EXPECT_EQ(text.text(), "1.5k");
  EXPECT_FALSE(text.SetFontSize(0));
  EXPECT_TRUE(text.SetFontSize(32));
  EXPECT_EQ(text.fontSize(), 32);
}

TEST(RectTransformTest, SizeAndCornerFollowAnchorsAndPivot) {
  engine::RectTransform rect;
  rect.anchorMin = {0, 0};
  rect.anchorMax = {1, 0};  // stretched along x
  rect.pivot = {0, 0};
  rect.sizeDelta = {-20, 50};
  rect.anchoredPosition = {10, 5};
  const Vector2 parent{400, 300};
  // Width is the anchor span plus sizeDelta, (1 - 0) * 400 - 20 = 380. The y anchors coincide, so
  // the height is sizeDelta alone, 50.
  EXPECT_EQ(rect.SizeIn(parent), Vector2(380, 50));
  EXPECT_EQ(rect.MinIn(parent), Vector2(10, 5));
  rect.pivot = {0.5f, 0.5f};
  // The reference point now lies halfway between the x anchors, at 200, and the corner is half the
  // size away from the pivot: x is 200 + 10 - 190 = 20 and y is 0 + 5 - 25 = -20.
  EXPECT_EQ(rect.MinIn(parent), Vector2(200 + 10 - 190, 5 - 25));
}

// Canvas
//   Panel      (group)
//     Row      (group)
//       Ok     (button)
class WidgetTreeTest : public ::testing::Test {
 public:
  WidgetTreeTest() {
    GameObject* canvas = scene.CreateGameObject("Canvas");
    panel = scene.CreateGameObject("Panel", canvas->transform())->AddComponent<CanvasGroup>();
    row = scene.CreateGameObject("Row", panel->transform())->AddComponent<CanvasGroup>();
    button = scene.CreateGameObject("Ok", row->transform())->AddComponent<Button>();
    button->onClick.AddListener([this] { calls.push_back("first"); });
    button->onClick.AddListener([this] { calls.push_back("second"); });
  }

  Scene scene{"ui"};
  CanvasGroup* panel = nullptr;
  CanvasGroup* row = nullptr;
  Button* button = nullptr;
  std::vector<std::string> calls;
};

TEST_F(WidgetTreeTest, ClickRunsListenersInOrder) {
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

struct ClickCase {
  const char* name;
  // A plain function pointer is enough because the table's lambdas capture nothing; they reach the
  // tree through the reference, which needs the fixture's members to be public.
  void (*apply)(WidgetTreeTest&);
  bool clicks;
};

void PrintTo(const ClickCase& c, std::ostream* os) {
  *os << c.name;
}

class ClickRuleTest : public WidgetTreeTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickRuleTest, ClicksOnlyWhenInteractable) {
  GetParam().apply(*this);
  // In the "destroyed" row these calls are made on a button already passed to Destroy, so that row
  // depends on the object still being readable at this point.
  EXPECT_EQ(button->IsInteractable(), GetParam().clicks);
  EXPECT_EQ(button->Click(), GetParam().clicks);
  EXPECT_EQ(calls.size(), GetParam().clicks ? 2u : 0u);
}

const ClickCase kClickCases[] = {
    {"plain", [](WidgetTreeTest&) {}, true},
    {"button_not_interactable", [](WidgetTreeTest& t) { t.button->interactable = false; }, false},
    {"button_disabled", [](WidgetTreeTest& t) { t.button->SetEnabled(false); }, false},
    {"object_inactive", [](WidgetTreeTest& t) { t.button->gameObject()->SetActive(false); }, false},
    {"ancestor_inactive", [](WidgetTreeTest& t) { t.panel->gameObject()->SetActive(false); },
     false},
    {"group_not_interactable", [](WidgetTreeTest& t) { t.panel->interactable = false; }, false},
    {"disabled_group_does_not_count",
     [](WidgetTreeTest& t) {
       // This flag alone would block the button, as the row before shows; disabling the component
       // takes the group out of the decision.
       t.panel->interactable = false;
       t.panel->SetEnabled(false);
     },
     true},
    {"inner_group_ignores_parents",
     [](WidgetTreeTest& t) {
       t.panel->interactable = false;
       t.row->ignoreParentGroups = true;
     },
     true},
    {"inner_group_blocks_despite_ignoring",
     [](WidgetTreeTest& t) {
       t.row->interactable = false;
       // Ignoring parents cuts off only the groups above; the row's own flag still counts.
       t.row->ignoreParentGroups = true;
     },
     false},
    {"destroyed", [](WidgetTreeTest& t) { Scene::Destroy(t.button); }, false},
};

INSTANTIATE_TEST_SUITE_P(Button, ClickRuleTest, ::testing::ValuesIn(kClickCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetTreeTest, ListenersMayChangeTheListDuringAClick) {
  // Declared before the listener because the lambda removes itself by this id, which is known only
  // once AddListener has returned.
  engine::UiEvent<>::ListenerId self = 0;
  self = button->onClick.AddListener([&] {
    calls.push_back("once");
    // The listener removes itself while it runs and still uses its captures on the next line, so
    // the event has to keep the running callable alive until it returns.
    button->onClick.RemoveListener(self);
    button->onClick.AddListener([&] { calls.push_back("added"); });
  });
  button->Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "once"}))
      << "an added listener waits for the next click";
  calls.clear();
  button->Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "added"}));
  EXPECT_EQ(button->onClick.listenerCount(), 3u);

  // Removing a later listener from an earlier one skips it in the same call.
  engine::Button other;
  std::vector<int> order;
  engine::UiEvent<>::ListenerId second = 0;
  other.onClick.AddListener([&] {
    order.push_back(1);
    other.onClick.RemoveListener(second);
  });
  second = other.onClick.AddListener([&] { order.push_back(2); });
  other.onClick.Invoke();
  EXPECT_EQ(order, std::vector<int>{1});
  EXPECT_FALSE(other.onClick.RemoveListener(second)) << "already gone";
  // An empty callback is refused with id 0, the value this test also uses for an id not yet
  // assigned.
  EXPECT_EQ(other.onClick.AddListener(nullptr), 0u);
  other.onClick.RemoveAllListeners();
  EXPECT_EQ(other.onClick.listenerCount(), 0u);
}

TEST_F(WidgetTreeTest, GroupAlphaMultipliesUntilAGroupIgnoresItsParents) {
  panel->SetAlpha(0.5f);
  row->SetAlpha(0.4f);
  // Both groups count at first, 0.5 * 0.4 = 0.2; once the row ignores its parents only its own 0.4
  // is left.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*button->gameObject()), 0.2f);
  row->ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*button->gameObject()), 0.4f);
  row->SetAlpha(7.0f);
  EXPECT_FLOAT_EQ(row->alpha(), 1.0f) << "clamped";
  panel->blocksRaycasts = false;
  EXPECT_TRUE(CanvasGroup::AllowsRaycasts(*button->gameObject())) << "row ignores the panel";
  // The panel's own group counts for the panel object itself, so its flag blocks here although the
  // button below is unaffected.
  EXPECT_FALSE(CanvasGroup::AllowsRaycasts(*panel->gameObject()));
}

class SliderTest : public ::testing::Test {
 protected:
  SliderTest() {
    slider.onValueChanged.AddListener([this](float v) { seen.push_back(v); });
  }
  Slider slider;
  std::vector<float> seen;
};

TEST_F(SliderTest, ValueIsClampedAndEveryChangeNotifies) {
  ASSERT_TRUE(slider.SetRange(10, 20));
  EXPECT_FLOAT_EQ(slider.value(), 10.0f) << "re-clamped into the new range";
  slider.SetValue(15);
  slider.SetValue(15);  // unchanged: no call
  slider.SetValue(99);
  slider.SetValue(-5);
  slider.SetValue(std::nanf(""));  // counts as the minimum: unchanged
  // The first 10 comes from SetRange, 15 from the first set, 20 and 10 from clamping 99 and -5;
  // the repeated 15 and the NaN add nothing.
  EXPECT_EQ(seen, (std::vector<float>{10, 15, 20, 10}));
  EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.0f);
  slider.SetNormalizedValue(0.25f);
  EXPECT_FLOAT_EQ(slider.value(), 12.5f);

  seen.clear();
  slider.SetValueWithoutNotify(18);
  EXPECT_FLOAT_EQ(slider.value(), 18.0f);
  EXPECT_TRUE(seen.empty());
}

TEST_F(SliderTest, WholeNumbersAndRangeChanges) {
  ASSERT_TRUE(slider.SetRange(0, 10));
  slider.SetWholeNumbers(true);
  slider.SetValue(3.4f);
  slider.SetValue(3.6f);
  EXPECT_EQ(seen, (std::vector<float>{3, 4}));
  EXPECT_FALSE(slider.SetRange(5, 1)) << "min above max";
  EXPECT_FALSE(slider.SetRange(0, kInf));
  EXPECT_FLOAT_EQ(slider.maxValue(), 10.0f);
  ASSERT_TRUE(slider.SetRange(5, 5));
  EXPECT_FLOAT_EQ(slider.value(), 5.0f);
  // With min equal to max a plain division would be 0 / 0, so the result is fixed at 0.
  EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.0f) << "an empty range";
  // The move from 4 to 5 forced by the new range notifies just as a direct set does.
  EXPECT_EQ(seen.back(), 5.0f);
}

}  // namespace
