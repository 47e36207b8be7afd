/*
 * Drives TweenManager by hand with chosen time steps and checks what the tweens write, when they
 * end and which callbacks run. The tests share a fixture with a property that counts its writes, a
 * completion counter and a manager: Animate starts a tween on a property and Frames moves time
 * forward. A Tween is only a handle, so tests go on asking it for its state after the tween, or
 * even the manager, is gone. Expected values follow from the number of frames times the step, put
 * through the curve.
 */
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ClosedFormEasing.h"
#include "engine/core/Log.h"

using engine::Ease;
using engine::Log;
using engine::LoopType;
using engine::Tween;
using engine::TweenManager;
using engine::TweenUpdateMode;
using engine::Vector3;

namespace {

// With this step a tween of 1 s takes ten frames, and after frame n it stands at n / 10.
constexpr float kDt = 0.1f;

// An animated property that counts how often the tween wrote it.
struct Property {
  float value = 0.0f;
  int writes = 0;
  // Getter and Setter return callables that hold `this`, so a Property must not move and must
  // outlive the calls its tween makes.
  std::function<float()> Getter() {
    return [this] { return value; };
  }
  std::function<void(const float&)> Setter() {
    return [this](const float& v) {
      value = v;
      ++writes;
    };
  }
};

class TweenManagerTest : public ::testing::Test {
 protected:
  Tween Animate(Property& p, float to, float duration = 1.0f) {
    return tweens.TweenFloat(p.Getter(), p.Setter(), to, duration);
  }
  // Scaled and unscaled time get the same step, as in a game at normal speed.
  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) tweens.Update(dt, dt);
  }

  Property prop;
  int completions = 0;
  // Declared last and so destroyed first, while the property and the counter that its callbacks
  // point to still exist.
  TweenManager tweens;
};

// --- easing through the manager -------------------------------------------------------------

class TweenEasedValues : public TweenManagerTest, public ::testing::WithParamInterface<Ease> {};

TEST_P(TweenEasedValues, FollowTheClosedFormFrameByFrame) {
  const Ease ease = GetParam();
  prop.value = 2.0f;
  Tween t = Animate(prop, 12.0f).SetEase(ease).OnComplete([this] { ++completions; });
  // Frames 1 to 9 lie inside the tween and are compared with a tolerance; the tenth is checked
  // apart.
  for (int frame = 1; frame < 10; ++frame) {
    Frames(1);
    const double x = frame * 0.1;
    EXPECT_NEAR(prop.value, 2.0 + 10.0 * closedform::Evaluate(ease, x), 2e-3)
        << engine::Easing::Name(ease) << " at " << x;
    EXPECT_TRUE(t.IsActive());
  }
  Frames(1);
  // Ten float steps of 0.1 need not add up to exactly 1, yet the tween must end on this frame and
  // write the target itself, with no rounding left.
  EXPECT_EQ(prop.value, 12.0f);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(completions, 1);
}

INSTANTIATE_TEST_SUITE_P(Several, TweenEasedValues,
                         ::testing::Values(Ease::Linear, Ease::InQuad, Ease::OutQuad,
                                           Ease::InOutCubic, Ease::OutSine, Ease::InBack,
                                           Ease::OutElastic, Ease::InBounce, Ease::OutBounce),
                         [](const auto& info) {
                           return std::string(engine::Easing::Name(info.param));
                         });

TEST_F(TweenManagerTest, DefaultEaseIsOutQuad) {
  Animate(prop, 10.0f);
  // Half-way, OutQuad gives 1 - 0.5 * 0.5 = 0.75, hence 7.5; a linear tween would stand at 5.
  Frames(5);
  EXPECT_NEAR(prop.value, 7.5f, 1e-4);
}

// --- delay ----------------------------------------------------------------------------------

TEST_F(TweenManagerTest, DelayHoldsTheValueAndTheStartIsReadWhenItEnds) {
  Tween t = Animate(prop, 10.0f).SetEase(Ease::Linear).SetDelay(0.25f).OnComplete([this] {
    ++completions;
  });
  Frames(1);
  prop.value = 4.0f;  // moved by someone else while the tween waits
  Frames(1);
  // Only 0.2 s of the 0.25 s delay have passed. Waiting counts as playing, but nothing may be
  // written yet.
  EXPECT_EQ(prop.writes, 0);
  EXPECT_TRUE(t.IsPlaying());
  Frames(1);  // the delay ends half-way through this frame
  // Of the 0.3 s so far, 0.05 s lie beyond the delay and must not be lost: 4 + 6 * 0.05 = 4.3. A
  // start value read at creation would have been 0, not 4.
  EXPECT_NEAR(prop.value, 4.0f + 6.0f * 0.05f, 1e-4);
  Frames(9);
  // Twelve frames are 1.2 s, of which the tween itself has run 0.95 s; the next frame takes it
  // past 1 s.
  EXPECT_NEAR(prop.value, 4.0f + 6.0f * 0.95f, 1e-4);
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_EQ(prop.value, 10.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.IsActive());
}

// --- loops ----------------------------------------------------------------------------------

struct LoopCase {
  const char* name;
  // A count of 0 still plays once, and a negative one such as -1 loops without end.
  int loops;
  LoopType type;
  Ease ease;
  int frames;
  float value;
  bool active;
};

// GoogleTest uses this to print a failing case by its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const LoopCase& c) {
  return os << c.name;
}

class TweenLoops : public TweenManagerTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, ValueAndStateAfterFrames) {
  const LoopCase& c = GetParam();
  Tween t = Animate(prop, 10.0f).SetEase(c.ease).SetLoops(c.loops, c.type).OnComplete([this] {
    ++completions;
  });
  Frames(c.frames);
  EXPECT_NEAR(prop.value, c.value, 1e-4);
  EXPECT_EQ(t.IsActive(), c.active);
  // Reaching the end of an inner loop is no completion, so the count stays at 0 for as long as the
  // tween is active.
  EXPECT_EQ(completions, c.active ? 0 : 1);
  if (!c.active) {
    const int writes = prop.writes;
    Frames(20);
    EXPECT_EQ(prop.writes, writes) << "an ended tween writes no more";
    EXPECT_EQ(completions, 1);
  }
}

// Frame 10 falls on the border between two loops and belongs to the second, so Restart shows 0
// there and not 10. At frame 13 a linear Yoyo is 0.3 s into its way back and stands at 7. With
// InQuad the same frame gives 0.7 * 0.7 = 0.49, so 4.9, where turning the value round instead
// would give 9.1.
INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoops,
    ::testing::Values(
        LoopCase{"RestartSecondLoopStartsOver", 3, LoopType::Restart, Ease::Linear, 10, 0.0f, true},
        LoopCase{"RestartMidSecondLoop", 3, LoopType::Restart, Ease::Linear, 15, 5.0f, true},
        LoopCase{"RestartEndsAtTarget", 3, LoopType::Restart, Ease::Linear, 30, 10.0f, false},
        LoopCase{"YoyoSecondLoopGoesBack", 2, LoopType::Yoyo, Ease::Linear, 13, 7.0f, true},
        // Backwards the curve runs mirrored in time: InQuad(0.7) of the way, not 1 - InQuad(0.3).
        LoopCase{"YoyoBackwardMirrorsTheCurve", 2, LoopType::Yoyo, Ease::InQuad, 13, 4.9f, true},
        LoopCase{"YoyoEvenEndsAtStart", 2, LoopType::Yoyo, Ease::Linear, 20, 0.0f, false},
        LoopCase{"YoyoOddEndsAtTarget", 3, LoopType::Yoyo, Ease::Linear, 30, 10.0f, false},
        LoopCase{"ZeroLoopsPlayOnce", 0, LoopType::Yoyo, Ease::Linear, 10, 10.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenManagerTest, InfiniteLoopStaysActiveAndCompletesOnlyWhenKilled) {
  Tween t =
      Animate(prop, 10.0f, 0.5f).SetLoops(-1, LoopType::Yoyo).OnComplete([this] { ++completions; });
  for (int i = 0; i < 10000; ++i) {
    tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);
    // The default curve stays between 0 and 1, so a value outside 0 to 10 would mean a loop border
    // was overrun. ASSERT ends the test at the first such frame.
    ASSERT_GE(prop.value, 0.0f);
    ASSERT_LE(prop.value, 10.0f);
  }
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(completions, 0);
  // 10000 frames are 333.3 loops: the current (odd, backward) loop ends at the start value.
  t.Kill(true);
  EXPECT_EQ(prop.value, 0.0f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenManagerTest, LongStepOverALoopingTweenLandsInsideTheRightLoop) {
  Tween t = Animate(prop, 10.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
  // This single step spans 1000 whole loops and a quarter of the next one, hence 2.5.
  tweens.Update(1000.25f, 1000.25f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_NEAR(prop.value, 2.5f, 1e-2);
}

// --- kill, pause ----------------------------------------------------------------------------

TEST_F(TweenManagerTest, KillWithoutCompleteFreezesTheValueSilently) {
  Tween t = Animate(prop, 10.0f).SetEase(Ease::Linear).OnComplete([this] { ++completions; });
  Frames(4);
  t.Kill();
  // Taken after Kill, so it catches later writes only; a jump made by Kill itself would show in
  // the value, which must stay at 4.
  const int writes = prop.writes;
  Frames(10);
  EXPECT_NEAR(prop.value, 4.0f, 1e-4);
  EXPECT_EQ(prop.writes, writes);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  t.Kill(true);  // already ended: nothing
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenManagerTest, KillWithCompleteJumpsToTheEndOnce) {
  Tween t = Animate(prop, 10.0f).OnComplete([this] { ++completions; });
  Frames(3);
  t.Kill(true);
  EXPECT_EQ(prop.value, 10.0f);
  EXPECT_EQ(completions, 1);
  // This call meets a tween that has already ended, so OnComplete must not run again.
  t.Kill(true);
  Frames(5);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenManagerTest, KillWithCompleteBeforeTheStartReadsTheStartValue) {
  prop.value = 3.0f;
  Tween t = Animate(prop, 10.0f).SetDelay(1.0f).SetLoops(2, LoopType::Yoyo);
  // After 0.2 s of a 1 s delay no start value has been read yet. Kill(true) has to fetch it first,
  // or the Yoyo would have nothing to return to.
  Frames(2);
  t.Kill(true);
  EXPECT_EQ(prop.value, 3.0f) << "an even Yoyo ends where it started";
}

TEST_F(TweenManagerTest, PauseHoldsAndPlayResumesWhereItStopped) {
  Tween t = Animate(prop, 10.0f).SetEase(Ease::Linear);
  Frames(3);
  t.Pause();
  Frames(5);
  EXPECT_NEAR(prop.value, 3.0f, 1e-4);
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  t.Play();
  EXPECT_TRUE(t.IsPlaying());
  // The five paused frames leave no trace: 0.3 s before the pause and 0.2 s after it give 5.
  Frames(2);
  EXPECT_NEAR(prop.value, 5.0f, 1e-4);
}

// --- update modes ---------------------------------------------------------------------------

enum class Call { Update, FixedUpdate };

struct ModeCase {
  const char* name;
  TweenUpdateMode mode;
  Call call;
  float scaledDt;
  // Goes unused in the FixedUpdate cases, because that call takes a single step.
  float unscaledDt;
  float valueAfterFive;  // Linear 0 -> 10 over 1 s
};

std::ostream& operator<<(std::ostream& os, const ModeCase& c) {
  return os << c.name;
}

class TweenModes : public TweenManagerTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(TweenModes, OnlyTheirOwnClockMovesThem) {
  const ModeCase& c = GetParam();
  Animate(prop, 10.0f).SetEase(Ease::Linear).SetUpdate(c.mode);
  for (int i = 0; i < 5; ++i) {
    if (c.call == Call::Update) {
      tweens.Update(c.scaledDt, c.unscaledDt);
    } else {
      tweens.FixedUpdate(c.scaledDt);
    }
  }
  EXPECT_NEAR(prop.value, c.valueAfterFive, 1e-4);
}

// Five scaled steps of 0.05 s bring a Frame tween to 0.25 s and 2.5, while an Unscaled one has
// seen 0.1 s each time and stands at 5. The rows that expect 0 either call the update that does
// not drive their mode or pass a scaled step of 0.
INSTANTIATE_TEST_SUITE_P(
    Modes, TweenModes,
    ::testing::Values(
        ModeCase{"FrameInUpdate", TweenUpdateMode::Frame, Call::Update, 0.1f, 0.1f, 5.0f},
        ModeCase{"FrameAtHalfScale", TweenUpdateMode::Frame, Call::Update, 0.05f, 0.1f, 2.5f},
        ModeCase{"FramePaused", TweenUpdateMode::Frame, Call::Update, 0.0f, 0.1f, 0.0f},
        ModeCase{"FrameInFixedUpdate", TweenUpdateMode::Frame, Call::FixedUpdate, 0.1f, 0, 0.0f},
        ModeCase{"FixedInUpdate", TweenUpdateMode::Fixed, Call::Update, 0.1f, 0.1f, 0.0f},
        ModeCase{"FixedInFixedUpdate", TweenUpdateMode::Fixed, Call::FixedUpdate, 0.1f, 0, 5.0f},
        ModeCase{"UnscaledAtHalfScale", TweenUpdateMode::Unscaled, Call::Update, 0.05f, 0.1f, 5.0f},
        ModeCase{"UnscaledPaused", TweenUpdateMode::Unscaled, Call::Update, 0.0f, 0.1f, 5.0f},
        ModeCase{"UnscaledInFixedUpdate", TweenUpdateMode::Unscaled, Call::FixedUpdate, 0.1f, 0,
                 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// --- delayed calls --------------------------------------------------------------------------

struct DelayedCallCase {
  const char* name;
  bool unscaled;
  float scaledDt;
  int firesOnFrame;  // -1: not within 20 frames
};

std::ostream& operator<<(std::ostream& os, const DelayedCallCase& c) {
  return os << c.name;
}

class TweenDelayedCalls : public TweenManagerTest,
                          public ::testing::WithParamInterface<DelayedCallCase> {};

TEST_P(TweenDelayedCalls, FireOnceOnTheirFrame) {
  const DelayedCallCase& c = GetParam();
  int frame = 0;
  std::vector<int> fired;
  Tween t = tweens.DelayedCall(
      0.3f, [&] { fired.push_back(frame); }, c.unscaled);
  // The loop reuses the outer variable, which the callback holds by reference, so each entry in
  // fired is the number of the frame that made the call.
  for (frame = 1; frame <= 20; ++frame) tweens.Update(c.scaledDt, kDt);
  if (c.firesOnFrame < 0) {
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(t.IsActive());
  } else {
    EXPECT_EQ(fired, std::vector<int>{c.firesOnFrame});
    EXPECT_FALSE(t.IsActive());
  }
}

// The 0.3 s are reached on frame 3 with steps of 0.1 s, on frame 6 with steps of 0.05 s, and never
// with scaled steps of 0. The unscaled call still fires during a pause, because the test passes
// kDt as unscaled time on every frame.
INSTANTIATE_TEST_SUITE_P(DelayedCalls, TweenDelayedCalls,
                         ::testing::Values(DelayedCallCase{"Scaled", false, kDt, 3},
                                           DelayedCallCase{"ScaledAtHalfScale", false, 0.05f, 6},
                                           DelayedCallCase{"ScaledPaused", false, 0.0f, -1},
                                           DelayedCallCase{"UnscaledPaused", true, 0.0f, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenManagerTest, DelayedCallKilledWithCompleteCallsAtOnce) {
  int calls = 0;
  Tween t = tweens.DelayedCall(5.0f, [&] { ++calls; });
  t.Kill(true);
  EXPECT_EQ(calls, 1);
  // 60 frames are 6 s, which goes past the original due time of 5 s, so a call left in the queue
  // would show up as a second one.
  Frames(60);
  EXPECT_EQ(calls, 1);
}

// --- callbacks that start and kill ----------------------------------------------------------

TEST_F(TweenManagerTest, TweenKillingItselfFromOnUpdateStopsAtOnce) {
  int updates = 0;
  // Declared on its own so that the callback can hold it by reference; it refers to the running
  // tween before the first update.
  Tween t;
  t = Animate(prop, 10.0f).SetEase(Ease::Linear).OnComplete([this] { ++completions; });
  t.OnUpdate([&] {
    if (++updates == 3) t.Kill();
  });
  Frames(10);
  EXPECT_EQ(updates, 3);
  // The setter runs before OnUpdate, so the third frame's value is already written when the tween
  // kills itself.
  EXPECT_NEAR(prop.value, 3.0f, 1e-4);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenManagerTest, CompletingItselfFromOnUpdateCompletesOnce) {
  Tween t;
  // The kill arrives during the tween's own first step. The value jumps to the target at once, and
  // neither the rest of that step nor the later frames may complete it again.
  t = Animate(prop, 10.0f).OnComplete([this] { ++completions; }).OnUpdate([&] { t.Kill(true); });
  Frames(3);
  EXPECT_EQ(prop.value, 10.0f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenManagerTest, KillFromOnUpdateOnTheLastStepDecidesTheCompletion) {
  Property silent, completed;
  int silentCompletions = 0;
  Tween a;
  Tween b;
  // Both tweens last two frames, and the second writes exactly 10 before OnUpdate runs, so the
  // completion is due but has not happened. A plain Kill at that point cancels it, while
  // Kill(true) makes it happen once and not twice.
  a = Animate(silent, 10.0f, 0.2f).OnComplete([&] { ++silentCompletions; }).OnUpdate([&] {
    if (silent.value == 10.0f) a.Kill();
  });
  b = Animate(completed, 10.0f, 0.2f).OnComplete([this] { ++completions; }).OnUpdate([&] {
    if (completed.value == 10.0f) b.Kill(true);
  });
  Frames(4);
  EXPECT_EQ(silentCompletions, 0);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenManagerTest, OnCompleteKillsALaterTweenAndChainsANewOne) {
  Property other, chained;
  Tween second;
  Tween third;
  Tween first = Animate(prop, 10.0f, 0.2f).OnComplete([&] {
    second.Kill();
    third = Animate(chained, 5.0f, 0.5f).SetEase(Ease::Linear);
  });
  // The callback above already refers to second, which gets its tween here, before any update can
  // run that callback.
  second = Animate(other, 10.0f);
  Frames(1);
  const int otherWrites = other.writes;
  Frames(1);  // first completes; second, later in the same pass, must not move
  EXPECT_FALSE(first.IsActive());
  EXPECT_FALSE(second.IsActive());
  EXPECT_EQ(other.writes, otherWrites);
  EXPECT_TRUE(third.IsActive());
  EXPECT_EQ(chained.writes, 0) << "a tween started during a pass moves from the next one";
  Frames(1);
  // 0.1 s of 0.5 s is a fifth of the way to 5.
  EXPECT_NEAR(chained.value, 1.0f, 1e-4);
  Frames(4);
  EXPECT_EQ(chained.value, 5.0f);
  EXPECT_FALSE(third.IsActive());
}

TEST_F(TweenManagerTest, KillAllFromInsideACallbackOfThatTarget) {
  // The two ints serve only as addresses that tell the targets apart; their values do not matter.
  int targetA = 0, targetB = 0;
  Property a2, b1;
  Animate(prop, 10.0f).SetTarget(&targetA).OnUpdate([&] { tweens.KillAll(&targetA); });
  Tween killedSibling = Animate(a2, 10.0f).SetTarget(&targetA);
  Tween survivor = Animate(b1, 10.0f).SetTarget(&targetB);
  Frames(3);
  EXPECT_FALSE(killedSibling.IsActive());
  // The first tween's callback killed its sibling on frame 1, before the sibling had its turn in
  // that pass. The survivor has all three writes, so removing tweens in mid-pass must not skip the
  // ones behind them.
  EXPECT_EQ(a2.writes, 0);
  EXPECT_TRUE(survivor.IsActive());
  EXPECT_EQ(b1.writes, 3);
  EXPECT_EQ(tweens.ActiveCount(), 1u);
}

TEST_F(TweenManagerTest, KillAllReturnsHowManyAndLeavesOtherTargets) {
  int targetA = 0, targetB = 0;
  Property a2, b1;
  Tween a = Animate(prop, 10.0f).SetTarget(&targetA);
  Animate(a2, 10.0f).SetTarget(&targetA).OnComplete([this] { ++completions; });
  Tween b = Animate(b1, 10.0f).SetTarget(&targetB);
  Frames(2);
  // The result counts both tweens of targetA. The flag completes them, so both values jump to 10,
  // but only the second has an OnComplete, hence one completion.
  EXPECT_EQ(tweens.KillAll(&targetA, true), 2);
  EXPECT_EQ(prop.value, 10.0f);
  EXPECT_EQ(a2.value, 10.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(a.IsActive());
  EXPECT_TRUE(b.IsActive());
  // Tweens that have ended no longer belong to the target, so a second call finds none.
  EXPECT_EQ(tweens.KillAll(&targetA), 0);
}

TEST_F(TweenManagerTest, StaleHandleDoesNotReachTheTweenThatReusedItsRecord) {
  // Lasts a single frame, so it has ended before fresh is started.
  Tween old = Animate(prop, 10.0f, 0.1f);
  Frames(1);
  ASSERT_FALSE(old.IsActive());
  Property next;
  Tween fresh = Animate(next, 10.0f);
  // None of these calls may reach fresh: Kill or Pause would show in IsPlaying, and five loops
  // would keep it active after the ten frames below.
  old.Kill();
  old.Pause();
  old.SetLoops(5);
  EXPECT_TRUE(fresh.IsPlaying());
  EXPECT_NE(old, fresh);
  Frames(10);
  EXPECT_EQ(next.value, 10.0f);
  EXPECT_FALSE(fresh.IsActive());
}

// --- vectors and rotations ------------------------------------------------------------------

TEST_F(TweenManagerTest, Vector3MovesEveryComponent) {
  Vector3 pos(1.0f, 2.0f, 3.0f);
  tweens
      .TweenVector3([&] { return pos; }, [&](const Vector3& v) { pos = v; },
                    Vector3(11.0f, -18.0f, 3.0f), 1.0f)
      .SetEase(Ease::InQuad);
  // InQuad is 0.25 half-way, so x stands at 3.5 and y at -3, while z has equal ends and stays at
  // 3.
  Frames(5);
  EXPECT_NEAR(pos.x, 1.0f + 10.0f * 0.25f, 1e-4);
  EXPECT_NEAR(pos.y, 2.0f - 20.0f * 0.25f, 1e-4);
  EXPECT_NEAR(pos.z, 3.0f, 1e-4);
  Frames(5);
  EXPECT_EQ(pos, Vector3(11.0f, -18.0f, 3.0f));
}

// Angles are Euler angles in degrees. halfway is the raw value the setter receives, which may lie
// outside 0 to 360.
struct RotationCase {
  const char* name;
  Vector3 from;
  Vector3 to;
  bool shortest;
  Vector3 halfway;
};

std::ostream& operator<<(std::ostream& os, const RotationCase& c) {
  return os << c.name;
}

class TweenRotations : public TweenManagerTest,
                       public ::testing::WithParamInterface<RotationCase> {};

TEST_P(TweenRotations, HalfwayAndEnd) {
  const RotationCase& c = GetParam();
  Vector3 euler = c.from;
  tweens
      .TweenRotation([&] { return euler; }, [&](const Vector3& v) { euler = v; }, c.to, 1.0f,
                     c.shortest)
      .SetEase(Ease::Linear);
  Frames(5);
  EXPECT_NEAR(euler.x, c.halfway.x, 1e-3);
  EXPECT_NEAR(euler.y, c.halfway.y, 1e-3);
  EXPECT_NEAR(euler.z, c.halfway.z, 1e-3);
  Frames(5);
  // The target is written as it was given, even when the short way led elsewhere: from 350 the
  // tween heads for 370 but ends on 10.
  EXPECT_EQ(euler, c.to);
}

// The short way shifts the target by whole turns on each axis. 350 to 10 becomes 350 to 370 with
// 360 half-way, and in ShortestPerAxis x runs from 10 to -10 and z from -170 to -190. 730 is two
// turns and 10 degrees, so its half-way value is 5.
INSTANTIATE_TEST_SUITE_P(
    Rotations, TweenRotations,
    ::testing::Values(
        RotationCase{"ShortestAcrossZero", {0, 350, 0}, {0, 10, 0}, true, {0, 360, 0}},
        RotationCase{"LongWayAsAsked", {0, 350, 0}, {0, 10, 0}, false, {0, 180, 0}},
        RotationCase{"ShortestPerAxis", {10, 0, -170}, {350, 90, 170}, true, {0, 45, -180}},
        RotationCase{"ShortestOverManyTurns", {0, 0, 0}, {0, 730, 0}, true, {0, 5, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- bad input and failures -----------------------------------------------------------------

TEST_F(TweenManagerTest, EmptyGetterOrSetterGivesAnInactiveHandle) {
  const int errors = Log::ErrorCount();
  Tween t = tweens.TweenFloat(nullptr, prop.Setter(), 1.0f, 1.0f);
  Tween u = tweens.DelayedCall(1.0f, nullptr);
  // Each refused tween logs one error; the difference is used because the counter may already hold
  // errors from other tests.
  EXPECT_EQ(Log::ErrorCount() - errors, 2);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(u.IsActive());
  // An inactive handle still accepts chained calls and ignores them, so a caller need not test it
  // before setting options.
  t.SetEase(Ease::InQuad).SetLoops(3).Kill(true);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenManagerTest, InvalidDurationsCompleteOnTheFirstUpdate) {
  // Endless loops of no length would never finish, so the loop count gives way here: the tween
  // writes its target, completes once and ends.
  Tween t = Animate(prop, 7.0f, -1.0f).SetLoops(-1).OnComplete([this] { ++completions; });
  Frames(1);
  EXPECT_EQ(prop.value, 7.0f);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenManagerTest, ThrowingSetterEndsOnlyItsTween) {
  const int errors = Log::ErrorCount();
  Property healthy;
  int calls = 0;
  // The first write succeeds and the second throws. calls staying at 2 after four frames shows
  // that the tween was not tried again.
  Tween bad = tweens.TweenFloat([] { return 0.0f; },
                                [&](const float&) {
                                  if (++calls == 2) throw std::runtime_error("setter broke");
                                },
                                1.0f, 1.0f);
  Tween good = Animate(healthy, 10.0f);
  Frames(4);
  EXPECT_FALSE(bad.IsActive());
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(good.IsActive());
  // One write per frame, including the frame in which the tween ahead of it threw.
  EXPECT_EQ(healthy.writes, 4);
  EXPECT_EQ(Log::ErrorCount() - errors, 1);
}

TEST_F(TweenManagerTest, HandlesOutliveTheirManager) {
  Tween t;
  auto scoped = std::make_unique<TweenManager>();
  t = scoped->TweenFloat(prop.Getter(), prop.Setter(), 1.0f, 1.0f);
  EXPECT_TRUE(t.IsActive());
  scoped.reset();
  EXPECT_FALSE(t.IsActive());
  // With the manager gone these calls must do nothing; a completing Kill that still got through
  // would write the target and raise prop.writes.
  t.Kill(true);
  t.Pause();
  EXPECT_EQ(prop.writes, 0);
}

TEST_F(TweenManagerTest, ReleasedCallbacksAreDestroyed) {
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  Tween t = Animate(prop, 1.0f).OnComplete([held] { ++*held; });
  // From here on the callback's copy is the only owner, so the weak pointer tells whether the
  // callback itself still exists.
  held.reset();
  EXPECT_FALSE(watch.expired());
  // t stays in scope past the end, so a handle to a finished tween must not keep its callbacks
  // alive.
  Frames(10);
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(watch.expired()) << "the finished tween's callbacks were let go";
}

}  // namespace
