/*
 * Checks a scheduler that runs C++20 coroutines as routines advanced once per frame. The
 * coroutines here write each point they reach, with the frame number, into a shared journal, and a
 * counting local in many of them reveals when a coroutine frame is destroyed. Tests start routines
 * under an owner, step the clock and the scheduler together in 0.1 s frames, and compare the
 * journal, the running state and the live count. The clock and the log's error count are
 * process-wide, so the clock is reset around each test and errors are compared as differences.
 */
#include "engine/framework/Routines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

using engine::Log;
using engine::Routine;
using engine::RoutineHandle;
using engine::Routines;
using engine::Time;
using engine::WaitFrame;
using engine::WaitRealSeconds;
using engine::WaitSeconds;
using engine::WaitUntil;
using ::testing::ElementsAre;

namespace {

// 0.1 has no exact float form, so waits summed from it also exercise the scheduler's tolerance for
// rounding.
constexpr float kDt = 0.1f;

// Counts live copies of itself: a routine's frame that is destroyed takes its copies with it.
class Tracker {
 public:
  explicit Tracker(int& alive) : m_alive(&alive) { ++*m_alive; }
  // Declaring this copy constructor suppresses the implicit move constructor, so moving a Tracker
  // copies it and is counted too. Each construction is thus matched by one destructor call.
  Tracker(const Tracker& other) : m_alive(other.m_alive) { ++*m_alive; }
  // Assignment would point this object at another counter, and its destructor would then decrement
  // one that never counted it.
  Tracker& operator=(const Tracker&) = delete;
  ~Tracker() { --*m_alive; }

 private:
  int* m_alive;
};

// Shared state the routines below report into; the test's frame counter is `frame`.
struct Journal {
  int frame = 0;
  int alive = 0;
  std::vector<std::string> lines;
  // Entries have the form "start@0": the text, then the frame in which it was noted.
  void Note(const std::string& what) { lines.push_back(what + "@" + std::to_string(frame)); }
};

// Has no end of its own and runs until its frame is destroyed. It counts once inside Start and
// once per update, so after n frames the counter is n + 1. Reference parameters stay references in
// a coroutine frame, so the journal and counter must outlive any resumption.
Routine CountFrames(Journal& j, int& counter) {
  Tracker t(j.alive);
  for (;;) {
    ++counter;
    co_await WaitFrame{};
  }
}

// With 0.1 s frames at normal speed the waits add up as follows: one frame reaches 1, 0.3 s takes
// three more to 4, 0.2 real seconds two more to 6, and the predicate holds from frame 9.
Routine WaitSequence(Journal& j) {
  j.Note("start");
  co_await WaitFrame{};
  j.Note("frame");
  co_await WaitSeconds{0.3f};
  j.Note("seconds");
  co_await WaitRealSeconds{0.2f};
  j.Note("real");
  co_await WaitUntil{[&j] { return j.frame >= 9; }};
  j.Note("until");
}

using AnyWait = std::variant<WaitFrame, WaitSeconds, WaitRealSeconds>;

// The variant is unpacked first because co_await needs the concrete wait type. It is taken by
// value, so the coroutine frame keeps its own copy for as long as the wait lasts.
Routine AwaitOnce(AnyWait wait, Journal& j, int& resumedAt) {
  if (const auto* scaled = std::get_if<WaitSeconds>(&wait)) {
    co_await *scaled;
  } else if (const auto* real = std::get_if<WaitRealSeconds>(&wait)) {
    co_await *real;
  } else {
    co_await WaitFrame{};
  }
  resumedAt = j.frame;
}

class RoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override { Time::Reset(false); }
  void TearDown() override {
    // Routines still waiting may refer to locals of the test body that no longer exist, so they
    // are ended here without another Update.
    routines.StopEverything();
    Time::Reset(false);
  }

  // One frame of kDt real seconds at the current time scale.
  void Frame() {
    // Counted up before the update, so whatever resumes notes the new number, while work done
    // inside Start before the first frame carries 0. The clock has to advance before its deltas
    // are read.
    ++j.frame;
    Time::BeginFrame(kDt);
    routines.Update(Time::deltaTime(), Time::unscaledDeltaTime());
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // Declared before the scheduler: frames destroyed by it still report into the journal.
  Journal j;
  // Owners are plain identities: the scheduler receives their addresses, and the values of these
  // ints play no part.
  int ownerA = 0;
  int ownerB = 0;
  Routines routines;
};

TEST_F(RoutinesTest, WaitsInSequenceResumeOnTheirFrames) {
  RoutineHandle h = routines.Start(&ownerA, WaitSequence(j));
  Frames(12);
  // 0.3 s of 0.1 s frames is three frames even though the float sum falls a hair short.
  EXPECT_THAT(j.lines, ElementsAre("start@0", "frame@1", "seconds@4", "real@6", "until@9"));
  EXPECT_FALSE(routines.IsRunning(h));
  EXPECT_EQ(routines.Count(), 0u);
}

struct SingleWaitCase {
  const char* name;
  AnyWait wait;
  float timeScale;
  int resumedAt;  // -1: still waiting after 50 frames
};

// Lets the test framework print a case by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const SingleWaitCase& c) {
  return os << c.name;
}

class RoutinesSingleWait : public RoutinesTest,
                           public ::testing::WithParamInterface<SingleWaitCase> {};

TEST_P(RoutinesSingleWait, ResumesOnTheExpectedFrame) {
  const SingleWaitCase& c = GetParam();
  Time::setTimeScale(c.timeScale);
  int resumedAt = -1;
  RoutineHandle h = routines.Start(&ownerA, AwaitOnce(c.wait, j, resumedAt));
  EXPECT_TRUE(routines.IsRunning(h)) << "every wait lasts at least until the next frame";
  Frames(50);
  EXPECT_EQ(resumedAt, c.resumedAt);
  // A case with -1 must still be waiting after the 50 frames, not silently dropped.
  EXPECT_EQ(routines.IsRunning(h), c.resumedAt < 0);
}

// At 0.1 s per frame, 0.25 s is reached in the third frame, as 0.2 is too little. Half speed gives
// 0.05 scaled seconds per frame, so 0.2 takes four frames scaled but two in real time. At scale 0
// no scaled time passes and that wait does not end, while frame and real-time waits go on. Zero
// and negative times still take one frame.
INSTANTIATE_TEST_SUITE_P(
    Waits, RoutinesSingleWait,
    ::testing::Values(SingleWaitCase{"Frame", WaitFrame{}, 1.0f, 1},
                      SingleWaitCase{"ZeroSeconds", WaitSeconds{0.0f}, 1.0f, 1},
                      SingleWaitCase{"NegativeSeconds", WaitSeconds{-3.0f}, 1.0f, 1},
                      SingleWaitCase{"OneFrameOfSeconds", WaitSeconds{0.1f}, 1.0f, 1},
                      SingleWaitCase{"PartFrameRoundsUp", WaitSeconds{0.25f}, 1.0f, 3},
                      SingleWaitCase{"HalfSecond", WaitSeconds{0.5f}, 1.0f, 5},
                      SingleWaitCase{"ScaledAtHalfSpeed", WaitSeconds{0.2f}, 0.5f, 4},
                      SingleWaitCase{"RealAtHalfSpeed", WaitRealSeconds{0.2f}, 0.5f, 2},
                      SingleWaitCase{"ScaledWhilePaused", WaitSeconds{0.2f}, 0.0f, -1},
                      SingleWaitCase{"RealWhilePaused", WaitRealSeconds{0.2f}, 0.0f, 2},
                      SingleWaitCase{"FrameWhilePaused", WaitFrame{}, 0.0f, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutinesTest, RoutinesResumeInStartOrderOncePerFrame) {
  // Captures nothing and takes the journal as a parameter. Captures live in the lambda object, not
  // in the coroutine frame, so a routine that outlives its lambda could not use them.
  auto noteEachFrame = [](Journal& jj, const char* name) -> Routine {
    for (;;) {
      co_await WaitFrame{};
      jj.Note(name);
    }
  };
  routines.Start(&ownerA, noteEachFrame(j, "a"));
  routines.Start(&ownerB, noteEachFrame(j, "b"));
  routines.Start(&ownerA, noteEachFrame(j, "c"));
  Frames(2);
  // The order is that of the Start calls across owners: b stays between the two routines of
  // ownerA.
  EXPECT_THAT(j.lines, ElementsAre("a@1", "b@1", "c@1", "a@2", "b@2", "c@2"));
}

TEST_F(RoutinesTest, StopFromOutsideDestroysTheFrameAndIsIdempotent) {
  int counter = 0;
  RoutineHandle h = routines.Start(&ownerA, CountFrames(j, counter));
  Frames(3);
  EXPECT_EQ(counter, 4);
  EXPECT_EQ(j.alive, 1);

  routines.Stop(h);
  EXPECT_FALSE(routines.IsRunning(h));
  // The frame is gone when Stop returns, without waiting for another Update.
  EXPECT_EQ(j.alive, 0);
  Frames(3);
  EXPECT_EQ(counter, 4);

  routines.Stop(h);  // a stale handle is harmless
  routines.Stop(RoutineHandle{});
  EXPECT_FALSE(routines.IsRunning(RoutineHandle{}));
}

// The handle is taken by reference because it is assigned when Start returns, after the first step
// has already run. The body reads it in its second step, when it is valid.
Routine StopsItselfOnSecondStep(Routines& r, const RoutineHandle& self, Journal& j) {
  Tracker t(j.alive);
  co_await WaitFrame{};
  // A coroutine may be destroyed only while suspended, so a stop from its own body has to wait
  // until the body next suspends.
  r.Stop(self);
  j.Note("after stop");  // runs: the body goes on to its next co_await
  co_await WaitFrame{};
  j.Note("never");
}

TEST_F(RoutinesTest, StopFromInsideEndsAtTheNextAwait) {
  RoutineHandle self;
  self = routines.Start(&ownerA, StopsItselfOnSecondStep(routines, self, j));
  EXPECT_TRUE(routines.IsRunning(self));
  Frame();
  EXPECT_FALSE(routines.IsRunning(self));
  EXPECT_EQ(j.alive, 0);
  Frames(3);
  EXPECT_THAT(j.lines, ElementsAre("after stop@1"));
}

Routine StopsItsOwnerAtOnce(Routines& r, const void* owner, Journal& j) {
  Tracker t(j.alive);
  // This runs inside Start, before the caller has a handle, so the routine can be reached only
  // through its owner. It must already be registered under that owner at this point.
  r.StopAll(owner);
  co_await WaitFrame{};
  j.Note("never");
}

TEST_F(RoutinesTest, StopAllOfItsOwnOwnerDuringTheFirstStep) {
  RoutineHandle h = routines.Start(&ownerA, StopsItsOwnerAtOnce(routines, &ownerA, j));
  EXPECT_FALSE(routines.IsRunning(h));
  EXPECT_EQ(j.alive, 0);
  Frames(2);
  EXPECT_TRUE(j.lines.empty());
}

// Takes the other handle by reference, since that routine is started after this one.
Routine StopsOther(Routines& r, const RoutineHandle& other, Journal& j) {
  co_await WaitFrame{};
  r.Stop(other);
  j.Note("stopped other");
}

TEST_F(RoutinesTest, StopOfALaterRoutineDuringUpdateKeepsItFromResuming) {
  int counter = 0;
  RoutineHandle later;
  // Started first, so it also resumes first in frame 1 and stops the other before its turn. The
  // counter then stays at the 1 from Start.
  routines.Start(&ownerA, StopsOther(routines, later, j));
  later = routines.Start(&ownerB, CountFrames(j, counter));
  Frames(2);
  EXPECT_EQ(counter, 1) << "stopped before its turn in frame 1";
  EXPECT_FALSE(routines.IsRunning(later));
  EXPECT_EQ(j.alive, 0);
}

// An owner in the intended shape: its routines end when it does.
struct Owner {
  // A reference, so an Owner has to be destroyed before the scheduler it names.
  Routines& routines;
  ~Owner() { routines.StopAll(this); }
};

TEST_F(RoutinesTest, StopAllEndsOnlyThatOwnersRoutines) {
  int countA1 = 0, countA2 = 0, countB = 0;
  RoutineHandle a1, a2, b;
  {
    Owner goingAway{routines};
    a1 = routines.Start(&goingAway, CountFrames(j, countA1));
    // Started between the two routines of the other owner, so StopAll has to pick its targets from
    // around it.
    b = routines.Start(&ownerB, CountFrames(j, countB));
    a2 = routines.Start(&goingAway, CountFrames(j, countA2));
    Frames(2);
    EXPECT_EQ(j.alive, 3);
  }
  EXPECT_FALSE(routines.IsRunning(a1));
  EXPECT_FALSE(routines.IsRunning(a2));
  EXPECT_TRUE(routines.IsRunning(b));
  EXPECT_EQ(j.alive, 1);
  Frames(3);
  // One count in Start and two frames make 3, where the stopped routines stay. The survivor gets
  // three more frames and reaches 6.
  EXPECT_EQ(countA1, 3);
  EXPECT_EQ(countA2, 3);
  EXPECT_EQ(countB, 6);
  EXPECT_EQ(routines.Count(), 1u);
}

// Starts in frame 0, passes its first wait in frame 1 and ends, or throws, in frame 2.
Routine Child(Journal& j, bool fail) {
  Tracker t(j.alive);
  j.Note("child start");
  co_await WaitFrame{};
  co_await WaitFrame{};
  if (fail) throw std::runtime_error("child failed");
  j.Note("child end");
}

// Awaiting a Routine runs the child's first step at once, in the parent's frame. If the child
// throws and catchIt is false, the exception leaves this body as well and ends the whole routine,
// so "parent resumed" is not noted.
Routine Parent(Journal& j, bool childFails, bool catchIt) {
  Tracker t(j.alive);
  j.Note("parent start");
  if (catchIt) {
    try {
      co_await Child(j, childFails);
    } catch (const std::runtime_error& e) {
      j.Note(std::string("caught ") + e.what());
    }
  } else {
    co_await Child(j, childFails);
  }
  j.Note("parent resumed");
  co_await WaitFrame{};
  j.Note("parent end");
}

TEST_F(RoutinesTest, NestedRoutineRunsToItsEndBeforeTheParentGoesOn) {
  RoutineHandle h = routines.Start(&ownerA, Parent(j, false, false));
  EXPECT_EQ(j.alive, 2);
  Frames(4);
  // The parent goes on in frame 2, the same frame in which the child ends, so nesting costs no
  // extra frame.
  EXPECT_THAT(j.lines, ElementsAre("parent start@0", "child start@0", "child end@2",
                                   "parent resumed@2", "parent end@3"));
  EXPECT_FALSE(routines.IsRunning(h));
  EXPECT_EQ(j.alive, 0);
}

TEST_F(RoutinesTest, StoppingTheParentDestroysTheNestedRoutineToo) {
  RoutineHandle h = routines.Start(&ownerA, Parent(j, false, false));
  Frame();
  // The handle stands for the parent, and the suspended child has none of its own. One Stop
  // therefore has to take both frames, bringing the live count from 2 to 0.
  routines.Stop(h);
  EXPECT_EQ(j.alive, 0);
  Frames(3);
  EXPECT_THAT(j.lines, ElementsAre("parent start@0", "child start@0"));
}

TEST_F(RoutinesTest, ExceptionOfANestedRoutineReachesTheAwaitingBody) {
  routines.Start(&ownerA, Parent(j, true, true));
  Frames(4);
  EXPECT_THAT(j.lines, ElementsAre("parent start@0", "child start@0", "caught child failed@2",
                                   "parent resumed@2", "parent end@3"));
  EXPECT_EQ(j.alive, 0);
}

// A throwFrame of 0 makes it throw in its first step, while Start is still running.
Routine ThrowsOnFrame(Journal& j, int throwFrame) {
  Tracker t(j.alive);
  for (;;) {
    if (j.frame == throwFrame) throw std::runtime_error("boom");
    co_await WaitFrame{};
  }
}

TEST_F(RoutinesTest, ExceptionEndsOnlyTheRoutineThatThrew) {
  int counter = 0;
  const int errorsBefore = Log::ErrorCount();
  RoutineHandle failing = routines.Start(&ownerA, ThrowsOnFrame(j, 2));
  RoutineHandle nested = routines.Start(&ownerA, Parent(j, true, false));
  RoutineHandle healthy = routines.Start(&ownerA, CountFrames(j, counter));
  Frames(4);
  EXPECT_FALSE(routines.IsRunning(failing));
  EXPECT_FALSE(routines.IsRunning(nested));
  EXPECT_TRUE(routines.IsRunning(healthy));
  // Both failures happen in frame 2, before this routine's turn, yet it misses nothing: one count
  // in Start plus four frames make 5.
  EXPECT_EQ(counter, 5);
  EXPECT_EQ(j.alive, 1);
  // One error for each failed routine. The nested failure passes through child and parent but is
  // logged once.
  EXPECT_EQ(Log::ErrorCount() - errorsBefore, 2);
  EXPECT_THAT(j.lines, ElementsAre("parent start@0", "child start@0"));
}

TEST_F(RoutinesTest, ExceptionInTheFirstStepOrAPredicateIsContained) {
  const int errorsBefore = Log::ErrorCount();
  // The exception must not escape to the caller of Start, which still gets a handle, though one
  // that is no longer running.
  RoutineHandle atStart = routines.Start(&ownerA, ThrowsOnFrame(j, 0));
  EXPECT_FALSE(routines.IsRunning(atStart));

  auto throwingPredicate = [](Journal& jj) -> Routine {
    Tracker t(jj.alive);
    // Answers false in frame 1, so the routine keeps waiting, and throws in frame 2. The exception
    // type differs from the one used elsewhere, so containment cannot depend on
    // std::runtime_error.
    co_await WaitUntil{[&jj]() -> bool {
      if (jj.frame == 2) throw std::logic_error("bad predicate");
      return false;
    }};
    jj.Note("never");
  };
  RoutineHandle inPredicate = routines.Start(&ownerA, throwingPredicate(j));
  Frame();
  EXPECT_TRUE(routines.IsRunning(inPredicate));
  Frame();
  EXPECT_FALSE(routines.IsRunning(inPredicate));
  EXPECT_EQ(j.alive, 0);
  EXPECT_TRUE(j.lines.empty());
  EXPECT_EQ(Log::ErrorCount() - errorsBefore, 2);
}

Routine Inner(Journal& j) {
  j.Note("inner first");
  co_await WaitFrame{};
  j.Note("inner second");
}

Routine StartsInnerOnSecondStep(Routines& r, Journal& j, RoutineHandle& inner) {
  co_await WaitFrame{};
  j.Note("outer before");
  // Calls Start while the scheduler is inside Update. The new routine takes its first step right
  // here, between the two notes, but does not resume in the same Update; otherwise "inner second"
  // would already appear in frame 1.
  inner = r.Start(&j, Inner(j));
  j.Note("outer after");
}

TEST_F(RoutinesTest, FirstStepRunsInsideStartAndTheRestFromTheNextUpdate) {
  std::vector<std::string> steps;
  auto twoSteps = [](std::vector<std::string>& out) -> Routine {
    out.push_back("before");
    co_await WaitFrame{};
    out.push_back("after");
  };
  routines.Start(&ownerA, twoSteps(steps));
  EXPECT_THAT(steps, ElementsAre("before"));

  RoutineHandle inner;
  routines.Start(&ownerA, StartsInnerOnSecondStep(routines, j, inner));
  Frame();
  EXPECT_THAT(steps, ElementsAre("before", "after"));
  EXPECT_THAT(j.lines, ElementsAre("outer before@1", "inner first@1", "outer after@1"));
  EXPECT_TRUE(routines.IsRunning(inner));
  Frame();
  EXPECT_THAT(j.lines,
              ElementsAre("outer before@1", "inner first@1", "outer after@1", "inner second@2"));
  EXPECT_FALSE(routines.IsRunning(inner));
}

TEST_F(RoutinesTest, RoutineWithoutAwaitEndsInsideStart) {
  auto immediate = [](Journal& jj) -> Routine {
    Tracker t(jj.alive);
    jj.Note("ran");
    // This keyword makes the lambda a coroutine. Without it the body would be an ordinary function
    // that returns no Routine.
    co_return;
  };
  RoutineHandle h = routines.Start(&ownerA, immediate(j));
  EXPECT_FALSE(routines.IsRunning(h));
  EXPECT_EQ(j.alive, 0);
  EXPECT_THAT(j.lines, ElementsAre("ran@0"));
}

TEST_F(RoutinesTest, FramesAreDestroyedWhenUnstartedOrWhenTheSchedulerGoes) {
  int counter = 0;
  {
    Routine unstarted = CountFrames(j, counter);
    EXPECT_EQ(j.alive, 0) << "the body has not run yet";
  }
  auto holdsParameter = [](Tracker t) -> Routine {
    (void)t;
    co_await WaitFrame{};
  };
  {
    // The argument is gone when the statement ends, so the 1 counted below is the copy inside the
    // coroutine frame. A Routine that was not started owns that frame and destroys it at the end
    // of the block.
    Routine unstarted = holdsParameter(Tracker(j.alive));
    EXPECT_EQ(j.alive, 1) << "the frame keeps its copy of the parameter";
  }
  EXPECT_EQ(j.alive, 0);
  {
    Routines scoped;
    scoped.Start(&ownerA, CountFrames(j, counter));
    scoped.Start(&ownerB, Parent(j, false, false));
    // One Tracker in CountFrames, one in Parent and one in the Child it awaits.
    EXPECT_EQ(j.alive, 3);
  }
  EXPECT_EQ(j.alive, 0);
}

TEST_F(RoutinesTest, EmptyRoutineIsRefused) {
  const int errorsBefore = Log::ErrorCount();
  // A default-constructed Routine holds no coroutine. Start answers with an invalid handle and one
  // logged error, and adds nothing to the scheduler.
  Routine empty;
  EXPECT_FALSE(routines.Start(&ownerA, std::move(empty)).Valid());
  EXPECT_EQ(Log::ErrorCount() - errorsBefore, 1);
  EXPECT_EQ(routines.Count(), 0u);
}

}  // namespace
