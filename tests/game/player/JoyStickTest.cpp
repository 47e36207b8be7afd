/*
 * Drives a JoyStick with synthetic pointer events in a small scene and checks the direction it
 * reports, where ring and knob go, and which callbacks fire. JoyStickWorld builds canvas, area,
 * ring and knob, and records the callbacks in `sent` and `stops`. Pointer events change the
 * direction at once, while sending happens in the scene update, so a test must run a frame after a
 * drag before it looks at `sent`.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "game/player/JoyStick.h"

namespace {

using engine::Vector2;

// A 1000 x 500 screen canvas; the stick's area is its lower-left 400 x 400 corner, the ring is
// 200 x 200 (radius 100) and starts at the area's centre, i.e. screen (200, 200).
class JoyStickWorld {
 public:
  JoyStickWorld() {
    engine::GameObject* canvasObject = scene.CreateGameObject("Canvas");
    canvasObject->AddComponent<engine::Canvas>();
    canvasObject->AddComponent<engine::RectTransform>()->sizeDelta = Vector2(1000.0f, 500.0f);

    engine::GameObject* area = scene.CreateGameObject("Stick", canvasObject->transform());
    auto* areaRect = area->AddComponent<engine::RectTransform>();
    // With both anchors and the pivot at zero the area is pinned to the canvas's lower-left
    // corner, so canvas coordinates can be used directly as the pointer positions in the tests.
    areaRect->anchorMin = areaRect->anchorMax = Vector2(0.0f);
    areaRect->pivot = Vector2(0.0f);
    areaRect->sizeDelta = Vector2(400.0f, 400.0f);

    engine::GameObject* ring = scene.CreateGameObject("Ring", area->transform());
    ringRect = ring->AddComponent<engine::RectTransform>();
    ringRect->sizeDelta = Vector2(200.0f, 200.0f);
    engine::GameObject* knob = scene.CreateGameObject("Knob", ring->transform());
    knobRect = knob->AddComponent<engine::RectTransform>();
    knobRect->sizeDelta = Vector2(60.0f, 60.0f);

    stick = area->AddComponent<game::JoyStick>();
    stick->background = ringRect;
    stick->handle = knobRect;
    // Both callbacks capture this object, so a JoyStickWorld must stay where it was built and not
    // be copied or moved.
    stick->OnTouch = [this](Vector2 v) { sent.push_back(v); };
    stick->OnStopTouch = [this] { ++stops; };
    // The stick needs its rects and callbacks before its first frame, so this update comes last.
    // Tests can then press at once.
    scene.Update(1.0f / 60.0f);  // Start
  }

  engine::Scene scene;
  engine::RectTransform* ringRect = nullptr;
  engine::RectTransform* knobRect = nullptr;
  game::JoyStick* stick = nullptr;
  std::vector<Vector2> sent;
  int stops = 0;
};

// `input` is the expected direction even when `sends` is false: a small deflection is still
// reported by Direction(), it just isn't passed on to OnTouch.
struct DeflectionCase {
  Vector2 offset;  // from the ring centre, screen pixels
  bool sends;
  Vector2 input;
};

class JoyStickThresholdTest : public testing::TestWithParam<DeflectionCase> {};

// Two frames follow a single drag and two sends are expected, so a held stick repeats its input
// once per frame instead of once per drag event.
TEST_P(JoyStickThresholdTest, SendsOnlyPastThreshold) {
  const DeflectionCase c = GetParam();
  JoyStickWorld w;
  w.stick->OnPointerDown(Vector2(200.0f, 200.0f));
  w.stick->OnDrag(Vector2(200.0f, 200.0f) + c.offset);
  w.scene.Update(1.0f / 60.0f);
  w.scene.Update(1.0f / 60.0f);
  EXPECT_NEAR(w.stick->Direction().x, c.input.x, 1e-4f);
  EXPECT_NEAR(w.stick->Direction().y, c.input.y, 1e-4f);
  ASSERT_EQ(w.sent.size(), c.sends ? 2u : 0u);
  if (c.sends) {
    EXPECT_NEAR(w.sent[0].x, c.input.x, 1e-4f);
  }
  EXPECT_EQ(w.stops, 0);
}

// The threshold of 0.3 applies to the axes separately. (29, -29) is about 41 pixels long, yet
// sends nothing because neither axis reaches 0.3, while (30, 0) is shorter and sends. Past the
// radius the offset is divided by its length: (-300, 400) is 500 long and becomes (-0.6, 0.8).
INSTANTIATE_TEST_SUITE_P(
    Deflections, JoyStickThresholdTest,
    testing::Values(DeflectionCase{Vector2(20.0f, 20.0f), false, Vector2(0.2f, 0.2f)},
                    DeflectionCase{Vector2(29.0f, -29.0f), false, Vector2(0.29f, -0.29f)},
                    DeflectionCase{Vector2(30.0f, 0.0f), true, Vector2(0.3f, 0.0f)},
                    DeflectionCase{Vector2(0.0f, -30.0f), true, Vector2(0.0f, -0.3f)},
                    DeflectionCase{Vector2(60.0f, 80.0f), true, Vector2(0.6f, 0.8f)},
                    // beyond the ring: normalised
                    DeflectionCase{Vector2(300.0f, 0.0f), true, Vector2(1.0f, 0.0f)},
                    DeflectionCase{Vector2(-300.0f, 400.0f), true, Vector2(-0.6f, 0.8f)}));

// The first drag gives 0.8 and sends. The second gives (0.1, 0.05), below the threshold on both
// axes, which leaves the character walking as before. The stop comes from lifting the finger,
// inside OnPointerUp and without waiting for a frame.
TEST(JoyStick, SmallDeflectionAfterMovingSendsNothingUntilLift) {
  JoyStickWorld w;
  w.stick->OnPointerDown(Vector2(200.0f, 200.0f));
  w.stick->OnDrag(Vector2(280.0f, 200.0f));
  w.scene.Update(1.0f / 60.0f);
  ASSERT_EQ(w.sent.size(), 1u);
  w.stick->OnDrag(Vector2(210.0f, 205.0f));
  w.scene.Update(1.0f / 60.0f);
  EXPECT_EQ(w.sent.size(), 1u);
  EXPECT_EQ(w.stops, 0) << "a barely deflected stick must not stop the character";
  w.stick->OnPointerUp(Vector2(210.0f, 205.0f));
  EXPECT_EQ(w.stops, 1);
  w.scene.Update(1.0f / 60.0f);
  EXPECT_EQ(w.sent.size(), 1u);
}

TEST(JoyStick, RingFollowsTheFingerAndReturnsOnLift) {
  JoyStickWorld w;
  const Vector2 start = w.ringRect->anchoredPosition;
  w.stick->OnPointerDown(Vector2(300.0f, 120.0f));
  // The ring moved under the finger, so the stick is centred there.
  EXPECT_NEAR(w.stick->Direction().x, 0.0f, 1e-4f);
  // The drag is measured from the press point, now the ring's centre: 50 pixels over a radius of
  // 100 gives 0.5.
  w.stick->OnDrag(Vector2(350.0f, 120.0f));
  EXPECT_NEAR(w.stick->Direction().x, 0.5f, 1e-4f);
  EXPECT_NEAR(w.knobRect->anchoredPosition.x, 50.0f, 1e-3f);
  w.stick->OnPointerUp(Vector2(350.0f, 120.0f));
  EXPECT_EQ(w.ringRect->anchoredPosition, start);
  EXPECT_EQ(w.knobRect->anchoredPosition, Vector2(0.0f));
  EXPECT_EQ(w.stick->Direction(), Vector2(0.0f));
}

// Negative settings are stored as their absolute value. With a dead zone of 0.5, a drag of 40
// pixels (0.4) gives exactly zero, while 70 pixels gives 0.7, not rescaled to start from the
// zone's edge. The knob then sits at 0.7 x 100 x 2 = 140, outside the ring, because the handle
// range stretches the knob's travel and not the input.
TEST(JoyStick, DeadZoneAndRangesAreAbsolute) {
  JoyStickWorld w;
  w.stick->DeadZone(-0.5f);
  w.stick->HandleRange(-2.0f);
  EXPECT_FLOAT_EQ(w.stick->DeadZone(), 0.5f);
  EXPECT_FLOAT_EQ(w.stick->HandleRange(), 2.0f);
  w.stick->OnPointerDown(Vector2(200.0f, 200.0f));
  w.stick->OnDrag(Vector2(240.0f, 200.0f));
  EXPECT_EQ(w.stick->Direction(), Vector2(0.0f)) << "inside the dead zone";
  w.stick->OnDrag(Vector2(270.0f, 200.0f));
  EXPECT_NEAR(w.stick->Direction().x, 0.7f, 1e-4f);
  EXPECT_NEAR(w.knobRect->anchoredPosition.x, 140.0f, 1e-3f) << "knob = input x radius x range";
}

// The main form's canvas scales with the screen (portrait reference 1080 x 2400, matched half
// way): the same drag in canvas units gives the same stick and knob on every screen size.
struct ScreenCase {
  int width;
  int height;
};

class JoyStickScreenSizeTest : public testing::TestWithParam<ScreenCase> {
 protected:
  // The resolution is global state, so it must be reset or later tests would run on this case's
  // screen.
  void TearDown() override { engine::Screen::Reset(); }
};

TEST_P(JoyStickScreenSizeTest, ADragInCanvasUnitsGivesTheSameStick) {
  const ScreenCase c = GetParam();
  ASSERT_TRUE(engine::Screen::SetResolution(c.width, c.height, false));
  JoyStickWorld w;
  engine::GameObject* canvasObject = w.stick->gameObject()->parent();
  // The scaler joins after the stick's first frame, so the case also covers a canvas whose scale
  // changes once the stick is running.
  auto* scaler = canvasObject->AddComponent<engine::CanvasScaler>();
  scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = Vector2(1080.0f, 2400.0f);
  scaler->matchWidthOrHeight = 0.5f;
  // Pointer events come in screen pixels, so canvas distances are multiplied by this factor first.
  // At 540 x 1200 both ratios are 0.5, hence the factor is 0.5 and the drag of (60, 80) units
  // becomes (30, 40) pixels.
  const float scale =
      scaler->ScaleFactorFor(Vector2(static_cast<float>(c.width), static_cast<float>(c.height)));
  // The ring's centre is (200, 200) canvas units; press a little off it and drag 60, 80 further.
  const Vector2 press = Vector2(230.0f, 190.0f) * scale;
  w.stick->OnPointerDown(press);
  EXPECT_EQ(w.stick->Direction(), Vector2(0.0f));
  w.stick->OnDrag(press + Vector2(60.0f, 80.0f) * scale);
  EXPECT_NEAR(w.stick->Direction().x, 0.6f, 1e-3f);
  EXPECT_NEAR(w.stick->Direction().y, 0.8f, 1e-3f);
  EXPECT_NEAR(w.knobRect->anchoredPosition.x, 60.0f, 1e-2f) << "knob offset in canvas units";
  EXPECT_NEAR(w.ringRect->anchoredPosition.x, 30.0f, 1e-2f) << "the ring went under the finger";
  EXPECT_NEAR(w.ringRect->anchoredPosition.y, -10.0f, 1e-2f);
  // This offset also counts from the press and not from the previous drag, so 15 units give 0.15.
  w.stick->OnDrag(press + Vector2(15.0f, 0.0f) * scale);
  EXPECT_NEAR(w.stick->Direction().x, 0.15f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Screens, JoyStickScreenSizeTest,
                         testing::Values(ScreenCase{1080, 2400}, ScreenCase{540, 1200},
                                         ScreenCase{1440, 2560}, ScreenCase{720, 1600}));

}  // namespace
