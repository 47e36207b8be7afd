// One-line operations on objects, UI widgets, transforms and tweens.

#include "game/device/EngineExtend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DeviceWorld.h"
#include "engine/core/Log.h"
#include "engine/host/AnalyticsProperties.h"
#include "engine/render/Material.h"
#include "engine/scene/Prefab.h"
#include "engine/tween/Easing.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

using devicetest::DeviceWorld;
using engine::Vector2;
using engine::Vector3;
using game::EngineExtend;
using ::testing::ElementsAre;

// Compares each axis with a tolerance of 0.0001, for angles that pick up rounding when read back
// from a rotation. Angles are not wrapped: 359.99999 does not match 0.
MATCHER_P(NearVector, expected, "") {
  return glm::all(glm::lessThan(glm::abs(arg - expected), engine::Vector3(1e-4f)));
}

class EngineExtendTest : public ::testing::Test {
 protected:
  // Without a parent the object becomes a root of the world's main scene.
  engine::GameObject* Make(const std::string& name, engine::GameObject* parent = nullptr) {
    return world.scene.CreateGameObject(name, parent ? parent->transform() : nullptr);
  }

  // Constructed anew for each test, so objects, tweens and time start fresh.
  DeviceWorld world;
};

TEST_F(EngineExtendTest, ShowHideAndScale) {
  engine::GameObject* panel = Make("panel");
  engine::Text* label = panel->AddComponent<engine::Text>();
  // Given a component, the call acts on the object that carries it, so hiding the label
  // deactivates the whole panel.
  EngineExtend::Hide(label);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(EngineExtend::IsShow(panel));
  EngineExtend::Show(panel);
  EXPECT_TRUE(EngineExtend::IsShow(label));

  engine::GameObject* child = Make("child", panel);
  panel->SetActive(false);
  EXPECT_TRUE(EngineExtend::IsShow(child)) << "its own flag, not the hierarchy's";

  EngineExtend::ShowByScale(label, false);
  EXPECT_EQ(panel->transform()->localScale(), Vector3(0.0f));
  EngineExtend::ShowByScale(panel, true);
  EXPECT_EQ(panel->transform()->localScale(), Vector3(1.0f));
  // The panel was deactivated above and scaling to 1 does not bring it back; showing by scale and
  // showing by active flag are independent.
  EXPECT_FALSE(panel->activeSelf()) << "scale only";

  // The casts choose between the GameObject and Component overloads, which a bare nullptr could
  // not do. Null is accepted: Show() does nothing and IsShow() answers false.
  EngineExtend::Show(static_cast<engine::GameObject*>(nullptr));
  EXPECT_FALSE(EngineExtend::IsShow(static_cast<engine::Component*>(nullptr)));
}

TEST_F(EngineExtendTest, LayersByNumberAndByName) {
  engine::GameObject* panel = Make("panel");
  engine::GameObject* child = Make("child", panel);
  EngineExtend::SetLayer(panel, "UI");
  EXPECT_EQ(panel->layer(), EngineExtend::kLayerUI);
  EXPECT_EQ(child->layer(), 0) << "the object only";
  EngineExtend::SetLayer(panel, 3);
  EXPECT_EQ(panel->layer(), 3);

  // The warning count is global and may already be above zero, so the test compares it with the
  // value taken here.
  const int warnings = engine::Log::WarningCount();
  EngineExtend::SetLayer(panel, "Water");
  EXPECT_EQ(panel->layer(), 3) << "unknown names change nothing";
  EXPECT_EQ(engine::Log::WarningCount(), warnings + 1);
  EXPECT_EQ(EngineExtend::NameToLayer("UI_Hide"), EngineExtend::kLayerUIHide);
  EXPECT_EQ(EngineExtend::NameToLayer("Default"), 0);
  // Layer names are case-sensitive, and an unknown name gives -1.
  EXPECT_EQ(EngineExtend::NameToLayer("ui"), -1);
}

TEST_F(EngineExtendTest, ComponentShortcutsFindTheirKind) {
  engine::GameObject* widget = Make("widget");
  auto* rect = widget->AddComponent<engine::RectTransform>();
  auto* image = widget->AddComponent<engine::Image>();
  auto* button = widget->AddComponent<engine::Button>();
  auto* group = widget->AddComponent<engine::CanvasGroup>();
  EXPECT_EQ(EngineExtend::RT(widget), rect);
  // The lookup may start from a sibling component: it goes through the button's object to reach
  // the image beside it.
  EXPECT_EQ(EngineExtend::Image(button), image);
  EXPECT_EQ(EngineExtend::Button(widget), button);
  EXPECT_EQ(EngineExtend::CanvasGroup(image), group);
  EXPECT_EQ(EngineExtend::Text(widget), nullptr);
  // No slider exists yet, so the result is null. Once one is added below, the same lookup finds
  // it, so the earlier miss is not remembered.
  EXPECT_EQ(EngineExtend::Slider(rect), nullptr);
  EXPECT_EQ(EngineExtend::RT(static_cast<engine::GameObject*>(nullptr)), nullptr);
  auto* slider = widget->AddComponent<engine::Slider>();
  EXPECT_EQ(EngineExtend::Slider(widget), slider);
}

TEST_F(EngineExtendTest, WidgetsTakeColoursTextsAndSprites) {
  engine::GameObject* widget = Make("widget");
  auto* label = widget->AddComponent<engine::Text>();
  auto* image = widget->AddComponent<engine::Image>();
  const engine::Color red{1, 0, 0, 0.5f};
  EngineExtend::SetColor(label, red);
  EXPECT_EQ(label->color, red);
  EngineExtend::SetText(label, "FREE");
  EXPECT_EQ(label->text(), "FREE");
  EngineExtend::SetTexture(image, "UI/coin");
  EXPECT_EQ(image->sprite, "UI/coin");
  EngineExtend::SetGray(image, true);
  EXPECT_EQ(image->color, engine::Color{}) << "grey is not drawn: nothing changes";

  engine::Material material("Standard", "lamp");
  // The version is taken before the change because a colour set through the shortcut must also
  // alter it, not just the stored colour.
  const uint32_t version = material.version();
  EngineExtend::SetColor(&material, red);
  EXPECT_EQ(material.color(), red);
  EXPECT_NE(material.version(), version);
}

TEST_F(EngineExtendTest, ClickListeners) {
  engine::GameObject* widget = Make("widget");
  auto* button = widget->AddComponent<engine::Button>();
  std::vector<std::string> heard;
  // Each listener copies its own word but refers to `heard`, so `heard` has to stay alive for as
  // long as the button can be clicked.
  auto say = [&heard](std::string what) { return [&heard, what] { heard.push_back(what); }; };

  EngineExtend::AddClick(button, say("a"));
  // The id returned here is what removes this one listener later; "a" stays in place when "b" is
  // removed.
  const EngineExtend::ClickId b = EngineExtend::AddClick(button, say("b"));
  button->Click();
  EXPECT_THAT(heard, ElementsAre("a", "b"));

  heard.clear();
  EngineExtend::RemoveClick(button, b);
  button->Click();
  EXPECT_THAT(heard, ElementsAre("a"));

  heard.clear();
  EngineExtend::OnClick(button, say("only"));
  button->Click();
  EXPECT_THAT(heard, ElementsAre("only")) << "OnClick replaces the earlier listeners";

  heard.clear();
  EngineExtend::RemoveAllClick(button);
  button->Click();
  EXPECT_TRUE(heard.empty());
  // Without a button there is nothing to listen to, and the id returned is 0.
  EXPECT_EQ(EngineExtend::AddClick(nullptr, say("x")), 0u);
}

TEST_F(EngineExtendTest, AddAndFindOrAddPlaceChildrenAtTheParentsOrigin) {
  // The prefab has its own position, rotation and scale, all away from neutral, so the checks
  // below can tell that Add() resets them. Its layer 2 differs from the parent's UI layer for the
  // same reason.
  const engine::PrefabLoadResult loaded = engine::Prefab::Parse(
      R"({"objects": [{"name": "Row", "layer": 2, "transform": {"position": [1, 2, 3],
          "rotation": [0, 90, 0], "scale": [2, 2, 2]}, "children": [{"name": "Icon"}]}]})",
      "row.json");
  ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
  engine::GameObject* list = Make("list");
  list->SetLayer(EngineExtend::kLayerUI);
  // Moves the parent off the world origin, so that a child placed at the parent's origin differs
  // from one placed at the world's.
  list->transform()->SetPosition({10, 0, 0});

  engine::GameObject* row = EngineExtend::Add(list->transform(), *loaded.prefab);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->transform()->parent(), list->transform());
  EXPECT_EQ(row->transform()->localPosition(), Vector3(0.0f));
  EXPECT_EQ(row->transform()->localScale(), Vector3(1.0f));
  EXPECT_THAT(row->transform()->localEulerAngles(), NearVector(Vector3(0.0f)));
  EXPECT_EQ(row->layer(), 2) << "the prefab's layer unless asked";
  EXPECT_EQ(row->childCount(), 1);
  // The third argument makes the copy take the parent's layer instead of the prefab's 2. This call
  // also leaves a second "Row(Clone)" in the list.
  EXPECT_EQ(EngineExtend::Add(list->transform(), *loaded.prefab, true)->layer(),
            EngineExtend::kLayerUI);
  EXPECT_EQ(EngineExtend::Add(nullptr, *loaded.prefab), nullptr);

  // Copies carry the prefab's name plus "(Clone)". Two children now have this name and the first
  // is returned; the count stays at 2.
  engine::Transform* existing = EngineExtend::FindOrAdd(list->transform(), "Row(Clone)");
  EXPECT_EQ(existing, row->transform()) << "found, not added";
  EXPECT_EQ(list->childCount(), 2);

  // With no child of that name and no prefab given, an empty object is created, named as asked and
  // put on the parent's layer.
  engine::Transform* holder = EngineExtend::FindOrAdd(list->transform(), "Holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(list->childCount(), 3);
  EXPECT_EQ(holder->name(), "Holder");
  EXPECT_EQ(holder->gameObject()->layer(), EngineExtend::kLayerUI);
  EXPECT_EQ(EngineExtend::FindOrAdd(list->transform(), "Holder"), holder);

  // With a prefab the missing child is a copy of it, renamed from "Row" to "Second". Unlike plain
  // Add(), it takes the parent's layer, not the prefab's 2.
  engine::Transform* fromPrefab =
      EngineExtend::FindOrAdd(list->transform(), "Second", loaded.prefab.get());
  ASSERT_NE(fromPrefab, nullptr);
  EXPECT_EQ(fromPrefab->name(), "Second");
  EXPECT_EQ(fromPrefab->gameObject()->layer(), EngineExtend::kLayerUI);
  EXPECT_EQ(fromPrefab->childCount(), 1) << "a copy of the prefab";
  EXPECT_EQ(fromPrefab->localPosition(), Vector3(0.0f));
}

TEST_F(EngineExtendTest, ChildrenAreHiddenOrRemovedTogether) {
  engine::GameObject* list = Make("list");
  engine::GameObject* first = Make("first", list);
  engine::GameObject* second = Make("second", list);
  engine::GameObject* grandchild = Make("grandchild", first);
  EngineExtend::HideAllChildren(list->transform());
  EXPECT_FALSE(first->activeSelf());
  EXPECT_FALSE(second->activeSelf());
  EXPECT_TRUE(grandchild->activeSelf()) << "direct children only";
  EXPECT_TRUE(list->activeSelf());

  EngineExtend::RemoveAllChildren(list->transform());
  // Destroyed objects leave the scene when the frame processes its destroys, so the child count is
  // read only after one frame.
  world.Frame();
  EXPECT_EQ(list->childCount(), 0);
  EXPECT_FALSE(list->IsDestroyed());
}

TEST_F(EngineExtendTest, TransformShortcuts) {
  engine::GameObject* parent = Make("parent");
  // Turning the parent makes local and world rotation differ; with an unturned parent the two
  // setters below would give the same result.
  parent->transform()->SetEulerAngles({0, 90, 0});
  engine::GameObject* object = Make("object", parent);
  engine::Transform* t = object->transform();

  EngineExtend::SetLocalPosition(t, 1, 2, 3);
  EXPECT_EQ(t->localPosition(), Vector3(1, 2, 3));
  EngineExtend::SetLocalScale(t, 2, 3, 4);
  EXPECT_EQ(t->localScale(), Vector3(2, 3, 4));
  EngineExtend::SetLocalScale(t, 0.5f);
  EXPECT_EQ(t->localScale(), Vector3(0.5f));
  EngineExtend::SetLocalRotation(t, 0, 45, 0);
  EXPECT_THAT(t->localEulerAngles(), NearVector(Vector3(0, 45, 0)));
  EngineExtend::SetRotation(t, 0, 30, 0);
  EXPECT_THAT(t->eulerAngles(), NearVector(Vector3(0, 30, 0)));
  // The local angle is the world angle less the parent's: 30 - 90 = -60, read back as 300.
  EXPECT_THAT(t->localEulerAngles(), NearVector(Vector3(0, 300, 0))) << "world, under the parent";

  EngineExtend::Reset(t);
  EXPECT_EQ(t->localPosition(), Vector3(0.0f));
  EXPECT_EQ(t->localScale(), Vector3(1.0f));
  EXPECT_THAT(t->localEulerAngles(), NearVector(Vector3(0.0f)));
}

TEST_F(EngineExtendTest, RectSizesAndPositions) {
  auto* rect = Make("rect")->AddComponent<engine::RectTransform>();
  EngineExtend::SetWidth(rect, 320);
  EngineExtend::SetHeight(rect, 48);
  EXPECT_EQ(rect->sizeDelta, Vector2(320, 48));
  EngineExtend::SetWH(rect, 10, 20);
  EXPECT_EQ(rect->sizeDelta, Vector2(10, 20));
  // The position is the anchored one, as the next checks on `anchoredPosition` show.
  // SetPositionX() and SetPositionY() each keep the other coordinate.
  EngineExtend::SetPosition(rect, 5, -6);
  EXPECT_EQ(EngineExtend::GetPosition(rect), Vector2(5, -6));
  EngineExtend::SetPositionX(rect, 7);
  EXPECT_EQ(rect->anchoredPosition, Vector2(7, -6));
  EngineExtend::SetPositionY(rect, 8);
  EXPECT_EQ(rect->anchoredPosition, Vector2(7, 8));
  // A null rect reads as the zero vector.
  EXPECT_EQ(EngineExtend::GetPosition(nullptr), Vector2(0.0f));
}

TEST_F(EngineExtendTest, UIVisibilityIsTheLayerOfAnActiveObject) {
  engine::GameObject* panel = Make("panel");
  auto* rect = panel->AddComponent<engine::RectTransform>();
  // The new panel is active but on layer 0, and visibility needs both an active object and the UI
  // layer.
  EXPECT_FALSE(EngineExtend::IsUIVisible(rect)) << "not on the UI layer yet";
  EngineExtend::SetUIVisible(rect, true);
  EXPECT_TRUE(EngineExtend::IsUIVisible(rect));
  // Hiding only moves the object to the kLayerUIHide layer, so code that looks at the active flag
  // still sees it as shown.
  EngineExtend::SetUIVisible(rect, false);
  EXPECT_FALSE(EngineExtend::IsUIVisible(rect));
  EXPECT_TRUE(panel->activeSelf()) << "hidden stays active";
  EXPECT_EQ(panel->layer(), EngineExtend::kLayerUIHide);

  panel->SetActive(false);
  // Showing does two things: it activates the object and puts it back on the UI layer. Hiding has
  // no matching deactivation.
  EngineExtend::SetUIVisible(rect, true);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(EngineExtend::IsUIVisible(rect));
  panel->SetActive(false);
  EXPECT_FALSE(EngineExtend::IsUIVisible(rect)) << "inactive is not visible";
}

TEST_F(EngineExtendTest, PositionTweensMoveTheAnchoredPosition) {
  auto* rect = Make("rect")->AddComponent<engine::RectTransform>();
  rect->anchoredPosition = {0, 0};
  EngineExtend::TweenPos(rect, {100, -50}, 1.0f).SetEase(engine::Ease::Linear);
  world.RunSeconds(0.5f);
  // Half of the way after 30 of 60 frames. The tolerance of 1 is less than the 1.67 that x moves
  // per frame, so being one frame out would fail.
  EXPECT_NEAR(rect->anchoredPosition.x, 50, 1.0f);
  EXPECT_NEAR(rect->anchoredPosition.y, -25, 1.0f);
  // This brings the total to 1.1 s, past the end, where the tween must sit exactly on its target;
  // hence the exact comparison.
  world.RunSeconds(0.6f);
  EXPECT_EQ(rect->anchoredPosition, Vector2(100, -50));

  EngineExtend::TweenPosX(rect, 0, 0.5f);
  // The two tweens share one rect but each writes its own axis, so they can overlap. The y tween
  // waits 1 s and then runs 0.5 s, ending at 1.5 s; the checks fall at 0.6 s and 1.6 s.
  EngineExtend::TweenPosY(rect, 10, 0.5f).SetDelay(1.0f);
  world.RunSeconds(0.6f);
  EXPECT_EQ(rect->anchoredPosition, Vector2(0, -50)) << "x done, y waiting";
  world.RunSeconds(1.0f);
  EXPECT_EQ(rect->anchoredPosition, Vector2(0, 10));
  // A null rect yields a tween handle that is not active.
  EXPECT_FALSE(EngineExtend::TweenPos(nullptr, {1, 1}, 1.0f).IsActive());
}

TEST_F(EngineExtendTest, AlphaTweensPreferTheLabel) {
  engine::GameObject* both = Make("both");
  auto* label = both->AddComponent<engine::Text>();
  auto* image = both->AddComponent<engine::Image>();
  engine::GameObject* picture = Make("picture");
  auto* onlyImage = picture->AddComponent<engine::Image>();
  auto* group = Make("group")->AddComponent<engine::CanvasGroup>();

  // An object with both a label and an image fades only the label; the image is used when there is
  // no label. A CanvasGroup is passed directly and fades its own alpha.
  EngineExtend::TweenAlpha(both, 0.0f, 0.5f);
  EngineExtend::TweenAlpha(picture, 0.25f, 0.5f);
  EngineExtend::TweenAlpha(group, 0.0f, 0.5f);
  world.RunSeconds(0.6f);
  EXPECT_FLOAT_EQ(label->color.a, 0.0f);
  EXPECT_FLOAT_EQ(image->color.a, 1.0f) << "the label's alpha, not the image's";
  EXPECT_FLOAT_EQ(onlyImage->color.a, 0.25f);
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);

  const int warnings = engine::Log::WarningCount();
  // With neither a label nor an image there is nothing to fade: the handle is inactive and one
  // warning is logged.
  EXPECT_FALSE(EngineExtend::TweenAlpha(Make("empty"), 0.0f, 0.5f).IsActive());
  EXPECT_EQ(engine::Log::WarningCount(), warnings + 1);
}

TEST_F(EngineExtendTest, NumberTweensCountIntoTheLabel) {
  auto* gold = Make("gold")->AddComponent<engine::Text>();
  auto* price = Make("price")->AddComponent<engine::Text>();
  EngineExtend::TweenNum(gold, 0, 250, 1.0f).SetEase(engine::Ease::Linear);
  // The number replaces "{0}" and the rest of the format is kept, so the countdown ends as "$0".
  EngineExtend::TweenText(price, 100, 0, 1.0f, "${0}").SetEase(engine::Ease::Linear);
  std::set<std::string> seen;
  for (int frame = 0; frame < 30; ++frame) {
    world.Frame();
    seen.insert(gold->text());
    EXPECT_THAT(gold->text(), ::testing::MatchesRegex("[0-9]+"));
    EXPECT_THAT(price->text(), ::testing::MatchesRegex("\\$[0-9]+"));
  }
  // Gold rises by 250 / 60, about 4.2 per frame, so nearly each of the 30 frames shows a new
  // number. A label written only at the end, or rarely, would not reach 20 distinct texts.
  EXPECT_GT(seen.size(), 20u) << "written on every step";
  // 30 of 60 frames is half of 250, which is 125. The tolerance of 5 covers little more than one
  // frame's step.
  EXPECT_NEAR(std::stoi(gold->text()), 125, 5);
  world.RunSeconds(0.6f);
  EXPECT_EQ(gold->text(), "250");
  EXPECT_EQ(price->text(), "$0");
}

TEST_F(EngineExtendTest, PathTweensWalkTheWaypointsAtAnEvenSpeed) {
  engine::GameObject* parent = Make("parent");
  // The offset parent keeps local and world paths apart: the walker's waypoints are relative to
  // it, the flyer's are not.
  parent->transform()->SetPosition({0, 0, 10});
  engine::GameObject* walker = Make("walker", parent);
  engine::GameObject* flyer = Make("flyer", parent);

  // From the start, 2 along x, then 2 along y: halfway is the corner.
  EngineExtend::TweenLocalPath(walker->transform(), {{2, 0, 0}, {2, 2, 0}}, 1.0f)
      .SetEase(engine::Ease::Linear);
  EngineExtend::TweenPath(flyer->transform(), {{0, 0, 0}, {0, 4, 0}}, 1.0f)
      .SetEase(engine::Ease::Linear);
  world.RunSeconds(0.5f);
  EXPECT_THAT(walker->transform()->localPosition(), NearVector(Vector3(2, 0, 0)));
  world.RunSeconds(0.25f);
  // At 0.75 s the walker has covered 3 of its 4 units: 2 along x and 1 up the second leg.
  EXPECT_THAT(walker->transform()->localPosition(), NearVector(Vector3(2, 1, 0)));
  // The frames add up to 30 + 15 + 18 = 63, or 1.05 s, so both paths have ended and can be
  // compared exactly.
  world.RunSeconds(0.3f);
  EXPECT_EQ(walker->transform()->localPosition(), Vector3(2, 2, 0));
  // World waypoints: from (0, 0, 10) to the origin (10) and on to (0, 4, 0) (4).
  EXPECT_EQ(flyer->transform()->position(), Vector3(0, 4, 0));
  // The world end point less the parent's position: z is 0 - 10 = -10.
  EXPECT_EQ(flyer->transform()->localPosition(), Vector3(0, 4, -10));
}

TEST_F(EngineExtendTest, TweensDieWithTheirObject) {
  engine::GameObject* panel = Make("panel");
  auto* rect = panel->AddComponent<engine::RectTransform>();
  auto* label = Make("label", panel)->AddComponent<engine::Text>();
  bool completed = false;
  EngineExtend::TweenPos(rect, {100, 0}, 1.0f).OnComplete([&completed] { completed = true; });
  EngineExtend::TweenNum(label, 0, 10, 1.0f);
  EngineExtend::TweenPath(panel->transform(), {{5, 5, 5}}, 1.0f);
  world.RunSeconds(0.2f);
  // Two tweens belong to the panel and one to the label on its child.
  EXPECT_EQ(world.tweens.ActiveCount(), 3u);
  engine::Scene::Destroy(panel);
  // With the 0.2 s already run, this would take the 1 s tweens past their end, so `completed`
  // staying false shows that they were stopped early. The label's tween goes too, because
  // destroying the panel takes its child along.
  world.RunSeconds(1.0f);
  EXPECT_EQ(world.tweens.ActiveCount(), 0u);
  EXPECT_FALSE(completed) << "killed, not completed";
}

TEST_F(EngineExtendTest, CanvasRenderMode) {
  auto* canvas = Make("canvas")->AddComponent<engine::Canvas>();
  EngineExtend::SetRenderMode(canvas, engine::Canvas::RenderMode::WorldSpace);
  EXPECT_EQ(EngineExtend::GetRenderMode(canvas), engine::Canvas::RenderMode::WorldSpace);
  // A null canvas reads as ScreenSpaceOverlay.
  EXPECT_EQ(EngineExtend::GetRenderMode(nullptr), engine::Canvas::RenderMode::ScreenSpaceOverlay);
}

TEST(EngineExtendMapTest, AddIfAddsOnlyPresentValues) {
  engine::AnalyticsProperties properties;
  EngineExtend::AddIf(properties, "UserLevel", std::optional<int>(3));
  EngineExtend::AddIf(properties, "UserGold", std::optional<int>());
  // A present but empty text still counts as a value and is added; only an empty optional leaves
  // its key out.
  EngineExtend::AddIf(properties, "ExtendStr1", std::optional<std::string>(""));
  EngineExtend::AddIf(properties, "ExtendStr2", std::optional<std::string>());
  EXPECT_EQ(properties, (engine::AnalyticsProperties{{"UserLevel", 3}, {"ExtendStr1", ""}}));

  std::map<std::string, std::string> fields;
  // In a map of texts the number is written in decimal, so -12 is stored as "-12"; the analytics
  // properties above keep 3 as a number.
  EngineExtend::AddIf(fields, "Level", std::optional<int>(-12));
  EngineExtend::AddIf(fields, "Gold", std::optional<int>());
  EngineExtend::AddIf(fields, "Page", std::optional<std::string>("UIMain"));
  EngineExtend::AddIf(fields, "Button", std::optional<std::string>());
  EXPECT_EQ(fields, (std::map<std::string, std::string>{{"Level", "-12"}, {"Page", "UIMain"}}));
}

}  // namespace
