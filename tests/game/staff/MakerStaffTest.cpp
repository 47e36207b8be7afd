/*
 * Shows a maker staff in a small test world, steps frames, and checks its state, visible child
 * objects, raised events and make countdown. The two intervals given to ShowStaff pick the
 * behaviour: a positive coffee interval makes it stop for a cup, a positive lazy interval sends it
 * off to rest, and -1 switches that mode off. Locks and desk rotation are set before the staff is
 * shown, because showing it already reads them or the first frame acts on them. Time moves just
 * through the world's RunFrames and RunSeconds, so the countdown checks are repeatable.
 */
#include <gtest/gtest.h>

#include <any>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "StaffWorld.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/framework/EventPool.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectRef.h"
#include "engine/scene/Transform.h"
#include "game/map/rest/RestLogic.h"
#include "game/player/IPlayerCoffeeCup.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/staff/MakerStaffDrinkCoffeeEvent.h"
#include "game/staff/MakerStaffEntityLogic.h"
#include "game/staff/MakerStaffStartBelazyEvent.h"
#include "game/staff/MakerStaffStopBelazyEvent.h"
#include "game/staff/MakerStaffTrigger.h"
#include "support/FormLayer.h"

namespace stafftest {
namespace {

using game::WorkerState;

// Remembers the last attach point it was given and counts its deactivations, so a test can tell a
// cup on the table from one that was refused or cleared away.
class TestCup : public engine::Trackable, public game::IPlayerCoffeeCup {
 public:
  void SetTargetAttachTransForm(engine::Transform* attach) override { this->attach = attach; }
  void DeactivateCup() override { ++deactivated; }
  engine::Transform* attach = nullptr;
  int deactivated = 0;
};

// Counts the staff events raised for one staff member.
class EventLog {
 public:
  // The handlers look at neither sender nor arguments, so the counters cover the whole world. The
  // tests that use the log show a single staff, which makes the totals belong to it.
  EventLog() {
    Watch(game::MakerStaffStartBelazyEvent::EventId, start);
    Watch(game::MakerStaffStopBelazyEvent::EventId, stop);
    Watch(game::MakerStaffDrinkCoffeeEvent::EventId, drink);
  }
  // The log is a local of the test body and so goes before the fixture's world, while the event
  // pool can still be reached.
  ~EventLog() {
    for (auto [id, handler] : m_handlers) game::GameEntry::Event().Unsubscribe(id, handler);
  }
  int start = 0;
  int stop = 0;
  int drink = 0;

 private:
  // The handler writes through a reference to the log's own counter, so the log must stay where it
  // was built until it unsubscribes. The id is stored with the handler because Unsubscribe needs
  // both.
  void Watch(int id, int& counter) {
    m_handlers.emplace_back(
        id, game::GameEntry::Event().Subscribe(
                id, [&counter](void*, const engine::GameEventArgs&) { ++counter; }));
  }
  std::vector<std::pair<int, engine::EventPool::HandlerId>> m_handlers;
};

class MakerStaffTest : public ::testing::Test {
 protected:
  // Reads the child's own active flag, not that of its parents. A child that isn't found counts as
  // hidden, so a misspelt name would satisfy an EXPECT_FALSE.
  bool Shown(game::MakerStaffEntityLogic& staff, const char* child) {
    engine::GameObject* object = world.Child(staff, child);
    return object && object->activeSelf();
  }
  // Runs frames until the staff is in `state` (at most `seconds`); false when it never got there.
  bool RunUntil(game::MakerStaffEntityLogic& staff, WorkerState state, double seconds) {
    // The cast drops any fraction, so one frame is added to keep a change due right at the limit
    // from being missed: 2.5 s at 60 frames a second gives about 151 frames.
    const int frames = static_cast<int>(seconds / kDt) + 1;
    // The state is tested before each frame, so a staff already in the wanted state uses no time,
    // and the loop stops on the very frame of the change.
    for (int i = 0; i < frames && staff.GetWorkerState() != state; ++i) world.RunFrames(1);
    return staff.GetWorkerState() == state;
  }

  // GoogleTest builds a new fixture object for each test, so locks, buffs and seats changed in one
  // test don't reach the next.
  StaffWorld world;
};

// --- Modes ---

struct ModeCase {
  const char* name;
  // Seconds of work before the staff needs a cup; -1 turns the mode off.
  float coffee;
  // Seconds of work before a lazy spell; -1 turns the mode off.
  float lazy;
  // Whether the touch sphere is still there one frame after showing. It is expected to be gone
  // just when both modes are off.
  bool hasSphere;
  // State after 5 s of work with the advanced part unlocked and no one serving.
  WorkerState after;
  // Whether the lazy countdown ring is visible during the first working stretch. It follows the
  // lazy interval, even where coffee decides the mode.
  bool ringInWorking;
};

class MakerStaffModeTest : public MakerStaffTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MakerStaffModeTest, IntervalsChooseTheMode) {
  const ModeCase& c = GetParam();
  // Must come before the first frame: with the advanced part locked, a lazy staff stops at once
  // instead of working its stretch first.
  world.unlock().UnlockArea(0, true);
  game::MakerStaffEntityLogic& staff = world.ShowStaff({0, c.coffee, c.lazy, false});
  world.RunFrames(1);  // destroyed components are released at the end of a frame
  EXPECT_EQ(staff.GetComponent<engine::SphereCollider>() != nullptr, c.hasSphere);
  EXPECT_EQ(staff.GetWorkerState(), WorkerState::Working);
  EXPECT_EQ(Shown(staff, "BelazyCD"), c.ringInWorking);

  // Longer than the 3 s stretches in the table, and the staff then waits because nobody serves or
  // wakes it. In the CoffeeWinsOverLazy row a lazy spell would have been due after 1 s, so ending
  // in NeedCoffee shows that the lazy countdown had no effect.
  world.RunSeconds(5.0);
  EXPECT_EQ(staff.GetWorkerState(), c.after);
  // No make has been taken yet, so the countdown can't be the reason for a refusal; just the state
  // decides the result.
  EXPECT_EQ(staff.TryMake(kDt), c.after == WorkerState::Working);
}

// The name of each row becomes part of the test name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Intervals, MakerStaffModeTest,
    ::testing::Values(
        // Both off: the staff works forever and the player has nothing to touch.
        ModeCase{"BothOff", -1.0f, -1.0f, false, WorkerState::Working, false},
        ModeCase{"CoffeeOnly", 3.0f, -1.0f, true, WorkerState::NeedCoffee, false},
        ModeCase{"LazyOnly", -1.0f, 3.0f, true, WorkerState::BeLazy, true},
        // Both set: coffee wins; the ring still shows while the rest place is open.
        ModeCase{"CoffeeWinsOverLazy", 3.0f, 1.0f, true, WorkerState::NeedCoffee, true}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(MakerStaffTest, CoffeeModeNeverGoesLazyAcrossManyCups) {
  // The rest place is open and the lazy interval is half the coffee interval, so a staff that
  // could go lazy would do so before its first cup.
  world.unlock().UnlockArea(0, true);
  game::MakerStaffEntityLogic& staff = world.ShowStaff({0, 1.0f, 0.5f, true});
  auto* trigger = staff.GetComponent<game::MakerStaffTrigger>();
  // All five cups are created up front because a served cup stays with the staff until the next
  // need; growing the vector in the loop could move a cup still in use.
  std::vector<TestCup> cups(5);
  for (TestCup& cup : cups) {
    ASSERT_TRUE(RunUntil(staff, WorkerState::NeedCoffee, 3.0));
    ASSERT_TRUE(trigger->NeedsCoffee());
    trigger->DrinkCoffee(&cup);
    ASSERT_EQ(staff.GetWorkerState(), WorkerState::DrinkCoffee);
    // The 3 s limit covers the 2 s of drinking. The next pass then waits for a fresh 1 s working
    // stretch.
    ASSERT_TRUE(RunUntil(staff, WorkerState::Working, 3.0));
  }
  // An unclaimed first seat confirms that the staff never set off to rest between cups.
  EXPECT_TRUE(world.rest().restData->listPosInfo[0].currMakerStaff == nullptr);
}

struct FacingCase {
  // Yaw of the desk in degrees. The cases place the switch somewhere between 8 and 15 degrees from
  // zero, and 355 counts as 5 degrees away on the other side.
  float deskYaw;
  bool mirrored;
};

class MakerStaffFacingTest : public MakerStaffTest,
                             public ::testing::WithParamInterface<FacingCase> {};

TEST_P(MakerStaffFacingTest, DefaultFacingStaffTurnTheirBubbleAndDozingEffect) {
  // The desk is turned before the staff is shown because the facing is taken over while showing;
  // the checks below run without a single frame in between.
  world.desk().SetEulerAngles(engine::Vector3(0.0f, GetParam().deskYaw, 0.0f));
  game::MakerStaffEntityLogic& staff = world.ShowStaff({0, 5.0f, -1.0f, false});
  engine::Transform* bubble = world.Child(staff, "NeedCoffee")->transform();
  engine::Transform* sleep = world.Child(staff, "Sleep")->transform();
  // ShowStaff places the bubble at x = 0.5, so -0.5 means its side was flipped and 0.5 means it
  // was left alone.
  EXPECT_FLOAT_EQ(bubble->localPosition().x, GetParam().mirrored ? -0.5f : 0.5f);
  EXPECT_NEAR(sleep->localEulerAngles().x, GetParam().mirrored ? 60.0f : 0.0f, 0.01f);
  for (const char* hidden : {"NeedCoffee", "BelazyingTip", "BelazyCD"})
    EXPECT_FALSE(Shown(staff, hidden)) << hidden;
  EXPECT_TRUE(Shown(staff, "Sleep")) << "no goods yet: it dozes at its desk";
}

INSTANTIATE_TEST_SUITE_P(Yaw, MakerStaffFacingTest,
                         ::testing::Values(FacingCase{0.0f, true}, FacingCase{8.0f, true},
                                           FacingCase{355.0f, true}, FacingCase{90.0f, false},
                                           FacingCase{15.0f, false}));

// --- Coffee ---

TEST_F(MakerStaffTest, ServedCupIsDrunkForTwoSecondsAndLeavesAtTheNextNeed) {
  EventLog events;
  // Area 1 has no rest place in this world, and the lazy interval is off, so nothing but coffee
  // can interrupt the work.
  game::MakerStaffEntityLogic& staff = world.ShowStaff({1, 2.0f, -1.0f, true});
  auto* trigger = staff.GetComponent<game::MakerStaffTrigger>();
  auto* sphere = staff.GetComponent<engine::SphereCollider>();
  EXPECT_FALSE(sphere->enabled()) << "a working coffee staff cannot be touched";

  TestCup early;
  // Serving before there is a need must leave the state alone and still dispose of the cup. It
  // must raise no drink event either, which the count of 1 after the real serving confirms.
  trigger->DrinkCoffee(&early);
  EXPECT_EQ(staff.GetWorkerState(), WorkerState::Working);
  EXPECT_EQ(early.deactivated, 1) << "a refused cup must not stay on the plate";

  ASSERT_TRUE(RunUntil(staff, WorkerState::NeedCoffee, 2.5));
  EXPECT_TRUE(sphere->enabled());
  EXPECT_TRUE(Shown(staff, "NeedCoffee"));
  EXPECT_TRUE(Shown(staff, "Sleep"));
  EXPECT_FALSE(staff.TryMake(kDt));

  TestCup cup;
  trigger->DrinkCoffee(&cup);
  EXPECT_EQ(staff.GetWorkerState(), WorkerState::DrinkCoffee);
  EXPECT_EQ(events.drink, 1);
  EXPECT_EQ(cup.attach, world.Child(staff, "CoffeePlace")->transform());
  EXPECT_FALSE(Shown(staff, "NeedCoffee"));
  // Together with the next step this brackets the 2 s drinking time: still drinking at 1.9 s,
  // working again at 2.1 s.
  world.RunSeconds(1.9);
  EXPECT_EQ(staff.GetWorkerState(), WorkerState::DrinkCoffee);
  world.RunSeconds(0.2);
  EXPECT_EQ(staff.GetWorkerState(), WorkerState::Working);
  // About 0.1 s of the new stretch has already run, so the countdown reads near 1.9; the tolerance
  // of 0.2 covers that.
  EXPECT_NEAR(staff.entityData->coffeeCD, 2.0f, 0.2f) << "the working stretch restarts";
  EXPECT_EQ(cup.deactivated, 0) << "the cup stays on the table while the staff works";

  ASSERT_TRUE(RunUntil(staff, WorkerState::NeedCoffee, 2.5));
  // The empty cup is cleared when the next need begins, which frees the place for the new one, and
  // the staff drops its reference at the same time.
  EXPECT_EQ(cup.deactivated, 1);
  EXPECT_EQ(staff.entityData->currCoffeeLogic, nullptr);
}

// --- Make cadence ---

TEST_F(MakerStaffTest, MakeCountdownCarriesTimeWaitedBelowZero) {
  game::MakerStaffEntityLogic& staff = world.ShowStaff({0, -1.0f, -1.0f, true});
  // The interval comes from the buff table through the player data, not from the setup values.
  ASSERT_FLOAT_EQ(staff.entityData->makeInterval, kMakeInterval);
  // The first make is ready as soon as the staff is shown. Taking it adds a full interval to the
  // countdown, so the second call in the same frame is refused.
  EXPECT_TRUE(staff.TryMake(kDt));
  EXPECT_FALSE(staff.TryMake(kDt)) << "one make per interval";
  EXPECT_TRUE(Shown(staff, "WorkingEffect"));
  EXPECT_FALSE(Shown(staff, "Sleep"));

  // The handler had no goods for a while: the countdown stops within a frame below zero, and
  // that overshoot counts towards the next make instead of being lost.
  world.RunFrames(150);  // 2.5 s
  const float waited = staff.MakeCd();
  ASSERT_LT(waited, 0.0f);
  ASSERT_GT(waited, -kDt - 1e-4f);
  EXPECT_TRUE(staff.TryMake(kDt));
  // The interval is added to what is left rather than replacing it: a countdown resting at -0.01
  // becomes the interval minus 0.01, so the next make comes that much earlier.
  EXPECT_FLOAT_EQ(staff.MakeCd(), waited + kMakeInterval);
  EXPECT_FALSE(staff.TryMake(kDt));

  // TryMake switched the effect on; telling the staff that there are no goods switches it off
  // again and brings the dozing effect back.
  staff.RefreshHasItem(false, false);
  EXPECT_FALSE(Shown(staff, "WorkingEffect"));
  EXPECT_TRUE(Shown(staff, "Sleep")) << "a working staff without goods dozes at its desk";
}

TEST_F(MakerStaffTest, BuffUpgradeReloadsTheMakeInterval) {
  game::MakerStaffEntityLogic& staff = world.ShowStaff({0, -1.0f, -1.0f, true});
  // The upgrade comes after the staff is shown, so the new value has to reach a staff that is
  // already at work.
  world.playerData().BuffDataMgr().UpgradeBuffLevel(0, ConfigPB::BuffEffectWorkersDispose);
  EXPECT_FLOAT_EQ(staff.entityData->makeInterval, kUpgradedMakeInterval);
}

// --- Lazy mode ---

TEST_F(MakerStaffTest, GoesLazyAtOnceWhileTheAdvancedPartIsLocked) {
  // The 45 s stretch is skipped here because area 0 is still locked: one frame is enough to go
  // lazy. Without an agent the staff dozes where it stands.
  game::MakerStaffEntityLogic& staff = world.ShowStaff({0, -1.0f, 45.0f, false});
  world.RunFrames(1);
  EXPECT_EQ(staff.GetWorkerState(), WorkerState::BeLazy);
  EXPECT_TRUE(Shown(staff, "BelazyingTip"));
  EXPECT_FALSE(Shown(staff, "BelazyCD"));
  EXPECT_FALSE(staff.TryMake(kDt));

  // Once woken it works a whole stretch before the next spell.
  staff.StopBelazy();
  EXPECT_EQ(staff.GetWorkerState(), WorkerState::Working);
  // 40 s lies inside the 45 s stretch and 46 s lies past it, which shows that the countdown was
  // refilled on waking.
  world.RunSeconds(40.0);
  EXPECT_EQ(staff.GetWorkerState(), WorkerState::Working);
  world.RunSeconds(6.0);
  EXPECT_EQ(staff.GetWorkerState(), WorkerState::BeLazy);
}

TEST_F(MakerStaffTest, RingFillsTowardsTheNextLazySpell) {
  world.unlock().UnlockArea(0, true);
  game::MakerStaffEntityLogic& staff = world.ShowStaff({0, -1.0f, 4.0f, false});
  // Progress is written to a material owned by this staff. Writing to the shared one would move
  // the rings of other staff as well.
  engine::Material* own = staff.entityData->matBelazyCd;
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, &world.ringMaterial()) << "each staff draws its own ring";
  EXPECT_FLOAT_EQ(own->GetFloat("_Progress"), 0.0f);
  world.RunSeconds(1.0);
  // One second of a 4 s stretch is a quarter of the ring; the tolerance absorbs a frame of
  // rounding.
  EXPECT_NEAR(own->GetFloat("_Progress"), 0.25f, 0.02f);
  // The world sets the shared material to 0.5 at the start, so an unchanged 0.5 proves that
  // nothing wrote to it.
  EXPECT_FLOAT_EQ(world.ringMaterial().GetFloat("_Progress"), 0.5f);
}

TEST_F(MakerStaffTest, WokenWhileWalkingTurnsBackSilently) {
  EventLog events;
  // The agent needs a mesh to walk on, so it is baked before the staff is shown.
  world.BakeNav();
  world.unlock().UnlockArea(0, true);
  game::MakerStaffEntityLogic& staff = world.ShowStaff({0, -1.0f, 0.5f, true});
  ASSERT_TRUE(RunUntil(staff, WorkerState::BeLazy, 1.0));
  // Ten frames are enough to be under way but far too few to arrive.
  world.RunFrames(10);
  ASSERT_TRUE(staff.IsWalkingToRest());
  // The seat is claimed on setting off, not on arrival, so no other staff can head for it
  // meanwhile.
  EXPECT_EQ(world.rest().restData->listPosInfo[0].currMakerStaff, &staff);

  staff.GetComponent<game::MakerStaffTrigger>()->StopBelazy();
  EXPECT_EQ(staff.GetWorkerState(), WorkerState::StopBeLazy);
  // Start is raised on reaching the seat. A staff woken before that raises neither event and
  // doesn't add to the ask count, but it does give up its seat at once.
  EXPECT_EQ(events.stop, 0);
  EXPECT_EQ(events.start, 0);
  EXPECT_EQ(world.unlock().GetLockRestAskCount(0), 0);
  EXPECT_EQ(world.rest().restData->listPosInfo[0].currMakerStaff, nullptr);

  ASSERT_TRUE(RunUntil(staff, WorkerState::Working, 10.0));
  // An exact comparison works because the staff is put onto the desk position at the end of the
  // walk.
  EXPECT_EQ(staff.transform()->position(), world.desk().position());
  EXPECT_FALSE(staff.meshAgent->enabled());
}

// The chance depends on the count at the time of waking: 30 percent at one, 10 percent from two
// on. The row starting at 0 also uses 30, since its first wake-up just raises the count to 1.
struct AskCase {
  const char* name;
  int askCount;  // before the wake-ups
  int chance;    // percent
};

class MakerStaffAskTest : public MakerStaffTest, public ::testing::WithParamInterface<AskCase> {};

TEST_P(MakerStaffAskTest, LockRestOfferFollowsTheAskCount) {
  const AskCase& c = GetParam();
  world.unlock().UnlockArea(0, true);
  for (int i = 0; i < c.askCount; ++i) world.unlock().AddLockRestAskCount(0);
  // Created before the first wake-up so that it sees every form opened in the loop.
  testsupport::FormLayer forms(world.app());
  // Dozing where it stands (no agent): each wake-up counts as seated.
  game::MakerStaffEntityLogic& staff = world.ShowStaff({0, -1.0f, 0.2f, false});
  constexpr int kWakes = 60;
  int expected = 0;
  int askAfterFirst = -1;
  for (int i = 0; i < kWakes; ++i) {
    ASSERT_TRUE(RunUntil(staff, WorkerState::BeLazy, 1.0));
    const uint64_t seed = 500 + static_cast<uint64_t>(i);
    // The test predicts the staff's draw by making it first with the same seed, then setting the
    // seed again so StopBelazy sees the same number. This works as long as that draw is the first
    // use of Random inside StopBelazy.
    engine::Random::InitState(seed);
    const bool draws = world.unlock().GetLockRestAskCount(0) > 0;
    // With a count of zero no number is drawn and no offer is expected. Otherwise, at a chance of
    // 30, a draw of 29 expects an offer and a draw of 30 doesn't.
    if (draws && engine::Random::Range(0, 100) < c.chance) ++expected;
    engine::Random::InitState(seed);
    staff.StopBelazy();
    if (i == 0) askAfterFirst = world.unlock().GetLockRestAskCount(0);
  }
  world.RunFrames(1);  // the last offer's open completes
  std::vector<int> offered;
  for (size_t i = 0; i < forms.opened.size(); ++i) {
    EXPECT_EQ(forms.opened[i], "event_lock_play");
    offered.push_back(std::any_cast<int>(forms.userData[i]));
  }
  EXPECT_EQ(static_cast<int>(offered.size()), expected);
  // These bounds keep the comparison meaningful: the seeds must give at least one offer and fewer
  // than 30 in 60 wake-ups.
  EXPECT_GT(expected, 0);
  EXPECT_LT(expected, kWakes / 2);
  for (int area : offered) EXPECT_EQ(area, 0);
  EXPECT_EQ(askAfterFirst, c.askCount <= 0 ? 1 : c.askCount) << "only a first wake-up counts";
}

INSTANTIATE_TEST_SUITE_P(
    AskCount, MakerStaffAskTest,
    ::testing::Values(AskCase{"FirstWakeOnlyCounts", 0, 30}, AskCase{"AskedOnce", 1, 30},
                      AskCase{"AskedTwice", 2, 10}, AskCase{"AskedOften", 5, 10}),
    [](const ::testing::TestParamInfo<AskCase>& info) { return std::string(info.param.name); });

TEST_F(MakerStaffTest, ClosingTheRestPlaceWakesAndEndsLazyMode) {
  EventLog events;
  world.unlock().UnlockArea(0, true);
  game::MakerStaffEntityLogic& staff = world.ShowStaff({0, -1.0f, 0.5f, false});
  ASSERT_TRUE(RunUntil(staff, WorkerState::BeLazy, 1.0));
  // Locking the rest place wakes the staff from within the call. It has no agent and so counts as
  // seated, which is why the stop event is raised immediately.
  world.unlock().LockRestPos(0);
  EXPECT_EQ(events.stop, 1);
  EXPECT_EQ(world.unlock().GetLockRestAskCount(0), 0) << "no offer once the rest place is closed";
  EXPECT_FALSE(Shown(staff, "BelazyingTip"));
  EXPECT_FALSE(Shown(staff, "BelazyCD"));
  // Six times the lazy interval, so a staff still in lazy mode would have stopped working again.
  world.RunSeconds(3.0);
  EXPECT_EQ(staff.GetWorkerState(), WorkerState::Working);
  EXPECT_TRUE(staff.TryMake(kDt));
}

TEST_F(MakerStaffTest, StopBelazyIsIgnoredOutsideLaziness) {
  game::MakerStaffEntityLogic& working = world.ShowStaff({1, -1.0f, 5.0f, false});
  // Just a lazy staff can be woken. The call must not disturb a working staff, nor let one waiting
  // for coffee skip its cup.
  working.StopBelazy();
  EXPECT_EQ(working.GetWorkerState(), WorkerState::Working);
  game::MakerStaffEntityLogic& coffee = world.ShowStaff({1, 0.1f, -1.0f, false});
  ASSERT_TRUE(RunUntil(coffee, WorkerState::NeedCoffee, 1.0));
  coffee.StopBelazy();
  EXPECT_EQ(coffee.GetWorkerState(), WorkerState::NeedCoffee);
}

}  // namespace
}  // namespace stafftest
