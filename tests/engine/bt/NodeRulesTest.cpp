// The rules of every composite and decorator, as the sequence of task calls and root answers
// they produce from scripted tasks.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ScriptedTasks.h"
#include "engine/bt/Blackboard.h"
#include "engine/bt/Tree.h"

namespace {

using bttest::Build;
using bttest::OneTree;

// One row of the rule table: a tree body, the number of ticks to run and what must be seen.
// `answers` holds one letter per tick, so its length has to equal `ticks`.
struct RuleCase {
  const char* name;
  const char* body;
  // May be shorter than `ticks`: once the letters run out, the entry keeps its last value. "TTF"
  // holds the condition true for two ticks and drops it on the third.
  const char* okPerTick;  // the "ok" entry before each tick: T / F (empty: not set)
  int ticks;
  const char* answers;  // the root's answer per tick
  // The whole log with "|" between ticks. "a+ a:R | a:S a-" is a task that starts and runs in tick
  // 1, then succeeds and ends in tick 2 without a second start.
  const char* trace;
};

// Lets googletest print a failing row by its name rather than as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.name;
}

// Counts decide several rows. ParallelFailsOnceSuccessIsOutOfReach needs 2 successes from 3
// children: after a and b fail, c could bring 1 at most, so the node fails without starting c. In
// RepeatEndsOneRunOfTheChildPerTick the third cycle answers Success and the fourth tick answers
// Running, because the count began again. An "a-" with no "a:" answer just before it, as at the
// end of the ReactiveSequence rows, is a halt from outside, not the task finishing.
const RuleCase kCases[] = {
    {"SequenceAllSucceedInOneTick",
     R"(<Sequence><Step id="a" results="S"/><Step id="b" results="S"/></Sequence>)", "", 1, "S",
     "a+ a:S a- b+ b:S b-"},
    {"SequenceResumesTheRunningChildOnly",
     R"(<Sequence><Step id="a" results="S"/><Step id="b" results="RS"/></Sequence>)", "", 2, "RS",
     "a+ a:S a- b+ b:R | b:S b-"},
    {"SequenceFailsAtTheFirstFailureAndStartsOver",
     R"(<Sequence><Step id="a" results="S"/><Step id="b" results="F"/><Step id="c" results="S"/></Sequence>)",
     "", 2, "FF", "a+ a:S a- b+ b:F b- | a+ a:S a- b+ b:F b-"},
    {"FallbackStopsAtTheFirstSuccess",
     R"(<Fallback><Step id="a" results="F"/><Step id="b" results="S"/><Step id="c" results="S"/></Fallback>)",
     "", 1, "S", "a+ a:F a- b+ b:S b-"},
    {"FallbackFailsWhenAllFail",
     R"(<Fallback><Step id="a" results="F"/><Step id="b" results="F"/></Fallback>)", "", 1, "F",
     "a+ a:F a- b+ b:F b-"},
    {"FallbackResumesTheRunningChild",
     R"(<Fallback><Step id="a" results="F"/><Step id="b" results="RF"/><Step id="c" results="S"/></Fallback>)",
     "", 2, "RS", "a+ a:F a- b+ b:R | b:F b- c+ c:S c-"},
    {"ParallelWaitsForAllByDefaultAndSkipsFinishedChildren",
     R"(<Parallel><Step id="a" results="RS"/><Step id="b" results="S"/></Parallel>)", "", 2, "RS",
     "a+ a:R b+ b:S b- | a:S a-"},
    {"ParallelFailsAtTheFirstFailureByDefaultHaltingTheRest",
     R"(<Parallel><Step id="a" results="R"/><Step id="b" results="F"/></Parallel>)", "", 1, "F",
     "a+ a:R b+ b:F b- a-"},
    {"ParallelSuccessCountReachedHaltsTheRest",
     R"(<Parallel success_count="1"><Step id="a" results="R"/><Step id="b" results="S"/></Parallel>)",
     "", 1, "S", "a+ a:R b+ b:S b- a-"},
    {"ParallelFailureCount",
     R"(<Parallel success_count="1" failure_count="2"><Step id="a" results="F"/><Step id="b" results="RF"/><Step id="c" results="R"/></Parallel>)",
     "", 2, "RF", "a+ a:F a- b+ b:R c+ c:R | b:F b- c-"},
    {"ParallelFailsOnceSuccessIsOutOfReach",
     R"(<Parallel success_count="2" failure_count="3"><Step id="a" results="F"/><Step id="b" results="F"/><Step id="c" results="R"/></Parallel>)",
     "", 1, "F", "a+ a:F a- b+ b:F b-"},
    {"ReactiveSequenceHaltsTheRunningChildWhenAConditionFails",
     R"(<ReactiveSequence><Check id="c" value="{ok}"/><Step id="a" results="R"/></ReactiveSequence>)",
     "TTF", 3, "RRF", "c+ c:S c- a+ a:R | c+ c:S c- a:R | c+ c:F c- a-"},
    {"PlainSequenceDoesNotRetestTheCondition",
     R"(<Sequence><Check id="c" value="{ok}"/><Step id="a" results="R"/></Sequence>)", "TTF", 3,
     "RRR", "c+ c:S c- a+ a:R | a:R | a:R"},
    {"ReactiveSequenceAnEarlierRunningChildHaltsALaterOne",
     R"(<ReactiveSequence><Step id="a" results="SR"/><Step id="b" results="R"/></ReactiveSequence>)",
     "", 2, "RR", "a+ a:S a- b+ b:R | a+ a:R b-"},
    {"ReactiveFallbackHaltsTheRunningChildWhenAConditionHolds",
     R"(<ReactiveFallback><Check id="c" value="{ok}"/><Step id="a" results="R"/></ReactiveFallback>)",
     "FFT", 3, "RRS", "c+ c:F c- a+ a:R | c+ c:F c- a:R | c+ c:S c- a-"},
    {"ReactiveFallbackAllFail",
     R"(<ReactiveFallback><Step id="a" results="F"/><Step id="b" results="F"/></ReactiveFallback>)",
     "", 1, "F", "a+ a:F a- b+ b:F b-"},
    {"InverterSwapsSuccessAndFailure", R"(<Inverter><Step id="a" results="RSF"/></Inverter>)", "",
     3, "RFS", "a+ a:R | a:S a- | a+ a:F a-"},
    {"RepeatEndsOneRunOfTheChildPerTick",
     R"(<Repeat num_cycles="3"><Step id="a" results="S"/></Repeat>)", "", 4, "RRSR",
     "a+ a:S a- | a+ a:S a- | a+ a:S a- | a+ a:S a-"},
    {"RepeatForEver", R"(<Repeat num_cycles="-1"><Step id="a" results="S"/></Repeat>)", "", 4,
     "RRRR", "a+ a:S a- | a+ a:S a- | a+ a:S a- | a+ a:S a-"},
    {"RepeatFailsWithTheChild", R"(<Repeat num_cycles="3"><Step id="a" results="SF"/></Repeat>)",
     "", 2, "RF", "a+ a:S a- | a+ a:F a-"},
    {"RepeatZeroCyclesSucceedsWithoutTheChild",
     R"(<Repeat num_cycles="0"><Step id="a" results="S"/></Repeat>)", "", 1, "S", ""},
    {"RetryUntilSuccessfulStopsAtTheFirstSuccess",
     R"(<RetryUntilSuccessful num_attempts="3"><Step id="a" results="FFS"/></RetryUntilSuccessful>)",
     "", 3, "RRS", "a+ a:F a- | a+ a:F a- | a+ a:S a-"},
    {"RetryUntilSuccessfulGivesUpAfterItsAttempts",
     R"(<RetryUntilSuccessful num_attempts="2"><Step id="a" results="F"/></RetryUntilSuccessful>)",
     "", 3, "RFR", "a+ a:F a- | a+ a:F a- | a+ a:F a-"},
    {"KeepRunningUntilFailure",
     R"(<KeepRunningUntilFailure><Step id="a" results="SRF"/></KeepRunningUntilFailure>)", "", 3,
     "RRF", "a+ a:S a- | a+ a:R | a:F a-"},
    {"ForceSuccess", R"(<ForceSuccess><Step id="a" results="RF"/></ForceSuccess>)", "", 2, "RS",
     "a+ a:R | a:F a-"},
    {"ForceFailure", R"(<ForceFailure><Step id="a" results="RS"/></ForceFailure>)", "", 2, "RF",
     "a+ a:R | a:S a-"},
    {"SubTreeAnswersWhatItsTreeAnswers",
     R"(<Inverter><SubTree ID="Inner"/></Inverter></BehaviorTree><BehaviorTree ID="Inner"><Step id="a" results="S"/>)",
     "", 1, "F", "a+ a:S a-"},
};

class NodeRulesTest : public ::testing::TestWithParam<RuleCase> {};

// Plays one row: builds the tree, ticks it `ticks` times while collecting the root's answers, then
// compares both the answers and the order of the task calls. A node can give the right answers and
// still break its rule by starting or halting the wrong child, which only the trace shows.
TEST_P(NodeRulesTest, RunsAsTheRuleSays) {
  const RuleCase& c = GetParam();
  // The body is pasted between the Main tree's tags as plain text. The SubTree row relies on that:
  // it closes Main itself and opens a tree called Inner, which OneTree's closing tag then ends.
  auto tree = Build(OneTree(c.body));
  ASSERT_NE(tree, nullptr);
  // The log is one static vector shared by the whole process, so an earlier test's entries have to
  // go before the first tick.
  bttest::Log().clear();
  std::string answers;
  const std::string ok = c.okPerTick;
  for (int i = 0; i < c.ticks; ++i) {
    // Goes in before each tick but the first, so a trace of 3 ticks has 2 bars.
    if (i > 0) bttest::Log().push_back("|");
    // Set before the tick, so a Check reads this tick's value. Rows with an empty string never
    // touch the entry.
    if (i < static_cast<int>(ok.size())) tree->blackboard().Set("ok", ok[i] == 'T');
    answers += bttest::Letter(tree->Tick(1.0f / 60));
  }
  EXPECT_EQ(answers, c.answers);
  EXPECT_EQ(bttest::Joined(), c.trace);
}

// The row's name becomes the test's suffix, so names must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, NodeRulesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Stopping a tree halts exactly the nodes that run: completed tasks get no second OnEnd, and
// the next tick starts from the root.
TEST(AbortTest, HaltingATreeEndsOnlyTheRunningTasks) {
  // After one tick the tree holds every state at once: a has ended, c has ended inside a Parallel
  // that still runs, and b and d are running.
  auto tree = Build(OneTree(R"(<Sequence><Step id="a" results="S"/>
      <Parallel><Step id="b" results="R"/><Step id="c" results="SR"/><Step id="d" results="R"/></Parallel>
      </Sequence>)"));
  ASSERT_NE(tree, nullptr);
  bttest::Log().clear();
  EXPECT_EQ(tree->Tick(0.1f), engine::bt::TaskStatus::Running);
  bttest::Log().push_back("|");
  // Must add just "b- d-" to the log. An "a-" or "c-" here would be a second OnEnd for a task that
  // had already finished.
  tree->Halt();
  EXPECT_FALSE(tree->IsRunning());
  bttest::Log().push_back("|");
  // The two bars next to each other in the expected trace show that this call logged nothing.
  tree->Halt();  // nothing left to end
  bttest::Log().push_back("|");
  // The new run begins at a, not at the Parallel. Step's script carries on across runs, so c now
  // answers its second letter, R, where it succeeded before.
  tree->Tick(0.1f);
  EXPECT_EQ(bttest::Joined(),
            "a+ a:S a- b+ b:R c+ c:S c- d+ d:R | b- d- | | a+ a:S a- b+ b:R c+ c:R d+ d:R");
}

TEST(AbortTest, ADecoratorHaltsItsRunningChildAndForgetsItsCount) {
  // The script "SR" gives one finished cycle out of two and then a run that stays open, so the
  // halt arrives while the child is running.
  auto tree = Build(OneTree(R"(<Repeat num_cycles="2"><Step id="a" results="SR"/></Repeat>)"));
  ASSERT_NE(tree, nullptr);
  bttest::Log().clear();
  tree->Tick(0.1f);  // one cycle done
  tree->Tick(0.1f);  // second run is running
  // The tree's Halt has to pass through the decorator to the child: the log's last "a-" follows
  // "a:R", so it comes from the halt and not from the task finishing.
  tree->Halt();
  EXPECT_EQ(bttest::Joined(), "a+ a:S a- a+ a:R a-");
}

TEST(AwakeTest, EachTaskAwakesOnceBeforeTheFirstTick) {
  // Both Counters finish at their first update, so each tick runs the whole Sequence and the next
  // one starts it over.
  auto tree = Build(OneTree(R"(<Sequence><Counter runFor="1"/><Counter runFor="1"/></Sequence>)"));
  ASSERT_NE(tree, nullptr);
  auto& counts = bttest::Counter::counts();
  // Zeroed after Build, so the two awakes expected below have to come from ticking the tree, not
  // from loading it.
  counts = {};
  for (int i = 0; i < 3; ++i) tree->Tick(0.25f);
  EXPECT_EQ(counts.awakes, 2);
  // Two Counters over three ticks give 6 starts and 6 ends, while awakes stays at one per task.
  EXPECT_EQ(counts.starts, 6);
  EXPECT_EQ(counts.ends, 6);
  EXPECT_FLOAT_EQ(counts.lastDelta, 0.25f);
}

}  // namespace
