// Device helpers: MD5, the wall clock, local date-times, the device identity, list and version
// texts, random picks, hierarchy searches and clean-ups, bounds and delayed calls.

#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

#include "DeviceWorld.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/SettingStore.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/device/DeviceInfo.h"
#include "game/device/ZebUtility.h"
#include "game/procedure/GameEntry.h"
#include "support/TempDir.h"

namespace {

using game::ZebUtility;

// Digests are expected as 32 lower-case hex digits. The 80-digit text is longer than one 64-byte
// MD5 block, so it also covers carrying the state from block to block.
TEST(ZebUtilityTest, Md5MatchesTheReferenceVectors) {
  // RFC 1321, appendix A.5.
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ZebUtility::Md5(text), digest);
  }
  // UTF-8 bytes as they are: "é" is C3 A9.
  EXPECT_EQ(ZebUtility::Md5("\xc3\xa9"), ZebUtility::Md5(std::string{'\xc3', '\xa9'}));
  // The lone byte E9 is the same letter in Latin-1; a different digest shows that the text is not
  // converted before hashing.
  EXPECT_NE(ZebUtility::Md5("\xc3\xa9"), ZebUtility::Md5("\xe9"));
}

class ClockTest : public ::testing::Test {
 protected:
  // The clock is shared by the whole process, so the test's clock is taken out again; otherwise
  // later tests would run with a frozen time.
  ~ClockTest() override { ZebUtility::SetClock(nullptr); }
  void SetNow(int64_t ms) {
    // Captures the time by value, because the function is called long after SetNow has returned.
    ZebUtility::SetClock([ms] { return ms; });
  }
};

TEST_F(ClockTest, CurrentSecondsRoundToTheNearestSecond) {
  // 499 ms round down and 501 ms round up; the exact half is deliberately not part of the cases.
  const std::pair<int64_t, int64_t> cases[] = {
      {1714564800000, 1714564800}, {1714564800499, 1714564800}, {1714564800501, 1714564801}};
  for (const auto& [ms, seconds] : cases) {
    SetNow(ms);
    EXPECT_EQ(ZebUtility::GetCurrentTimeSeconds(), seconds) << ms;
  }
}

TEST_F(ClockTest, TimestampTextGivesTheLocalDateTime) {
  // Text in seconds (10 digits) and in milliseconds (13 digits) is accepted alike, and the extra
  // 123 ms do not show in the result.
  const std::tm fromSeconds = ZebUtility::TimestampToDatetime("1714564800");
  const std::tm fromMillis = ZebUtility::TimestampToDatetime("1714564800123");
  EXPECT_EQ(ZebUtility::FormatDateTime(fromSeconds), ZebUtility::FormatDateTime(fromMillis));
  // Compared with LocalDateTime and not with a fixed text, so the test holds in every time zone.
  EXPECT_EQ(ZebUtility::FormatDateTime(fromSeconds),
            ZebUtility::FormatDateTime(ZebUtility::LocalDateTime(1714564800)));
  // Empty text, trailing letters, a sign without digits and a leading space are all refused. ToInt
  // is more lenient and accepts spaces around a number.
  for (const char* bad : {"", "12ab", "-", " 17"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ZebUtility::TimestampToDatetime(bad), std::invalid_argument);
  }
}

TEST_F(ClockTest, DateTimeTextHasTheFixedLayout) {
  std::tm moment{};
  // std::tm counts years from 1900 and months from 0, so month 0 is January. The single-digit
  // values show the padding with zeros.
  moment.tm_year = 2024 - 1900;
  moment.tm_mon = 0;
  moment.tm_mday = 2;
  moment.tm_hour = 3;
  moment.tm_min = 4;
  moment.tm_sec = 5;
  EXPECT_EQ(ZebUtility::FormatDateTime(moment), "2024-01-02 03:04:05");
  SetNow(1714564800000);
  // Only the layout is checked, since the hour depends on the machine's time zone.
  EXPECT_TRUE(std::regex_match(ZebUtility::LocalNowText(),
                               std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));
}

TEST(DeviceInfoTest, UniqueIdentifierIsMadeOnceAndKeptAcrossRuns) {
  // Both databases below open this one directory, which is how the second plays the next run of
  // the game.
  testsupport::TempDir dir("stackworks-device");
  std::string first;
  {
    // The inner scope ends the first run: the store and then its database are gone before the
    // second pair opens the same directory.
    engine::DeviceDatabase database(dir.path());
    engine::SettingStore settings(database);
    engine::EngineServices services;
    services.setting = &settings;
    game::GameEntry::InitBuiltinComponents(services);
    first = game::DeviceInfo::UniqueIdentifier();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_EQ(game::DeviceInfo::UniqueIdentifier(), first);
    // GameEntry was given a pointer to the settings, so it is cleared before they go out of scope.
    game::GameEntry::Clear();
  }
  engine::DeviceDatabase database(dir.path());
  engine::SettingStore settings(database);
  engine::EngineServices services;
  services.setting = &settings;
  game::GameEntry::InitBuiltinComponents(services);
  EXPECT_EQ(game::DeviceInfo::UniqueIdentifier(), first) << "read back in the next run";

  // A damaged value is replaced by a fresh id.
  settings.SetString(game::DeviceInfo::kUniqueIdKey, "not-an-id");
  const std::string replaced = game::DeviceInfo::UniqueIdentifier();
  EXPECT_TRUE(std::regex_match(replaced, std::regex("[0-9a-f]{32}")));
  // The replacement is a new id, not the old one worked out again, so anything stored under the
  // old id no longer matches.
  EXPECT_NE(replaced, first);
  game::GameEntry::Clear();
}

TEST(ZebUtilityListTest, TextsSplitIntoNumbers) {
  using Ints = std::vector<int>;
  // The two readers differ only here: for an empty text the array form answers nothing, while the
  // list form answers an empty list.
  EXPECT_EQ(ZebUtility::String2IntArr("", ","), std::nullopt);
  EXPECT_EQ(ZebUtility::String2IntArr("7", ","), Ints{7});
  EXPECT_EQ(ZebUtility::String2IntList("", ","), Ints{});
  // Spaces around a number and a leading plus are accepted, a separator may be longer than one
  // character, and both ends of the int range fit.
  const std::tuple<const char*, const char*, Ints> cases[] = {
      {"1,2,3", ",", {1, 2, 3}},
      {" 4 | -5 |+6", "|", {4, -5, 6}},
      {"10;;20", ";;", {10, 20}},
      {"-2147483648,2147483647", ",", {INT32_MIN, INT32_MAX}},
  };
  for (const auto& [text, separator, values] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ZebUtility::String2IntList(text, separator), values);
    EXPECT_EQ(ZebUtility::String2IntArr(text, separator), values);
  }
  EXPECT_EQ(ZebUtility::String2FloatList("0.5;2;-1e-2", ";"),
            (std::vector<float>{0.5f, 2, -0.01f}));
  EXPECT_EQ(ZebUtility::String2FloatList("", ";"), std::vector<float>{});

  // One bad piece makes the whole text fail: an empty piece, a trailing separator, a letter, a
  // fraction, a value one above the int maximum, or a space inside a number.
  for (const char* bad : {"1,,2", "1,", "1,a", "1.5,2", "2147483648", "1 2"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ZebUtility::String2IntList(bad, ","), std::invalid_argument);
  }
  EXPECT_THROW(ZebUtility::String2FloatList("0.5,x", ","), std::invalid_argument);
  EXPECT_THROW(ZebUtility::String2IntList("1,2", ""), std::invalid_argument);
}

TEST(ZebUtilityListTest, NumbersJoinIntoTexts) {
  const std::tuple<std::vector<int>, const char*, const char*> cases[] = {
      {{1, 2, 3}, ",", "1,2,3"},
      {{}, ",", ""},
      {{42}, ",", "42"},
      {{-1, 0, 7}, "; ", "-1; 0; 7"},
  };
  // The separator goes between elements only, so a single number has none and an empty list gives
  // an empty text.
  for (const auto& [values, separator, text] : cases) {
    EXPECT_EQ(ZebUtility::IntList2String(values, separator), text);
    EXPECT_EQ(ZebUtility::IntArr2String(values, separator), text);
    if (!values.empty()) {
      EXPECT_EQ(ZebUtility::String2IntList(text, separator), values);
    }
  }
}

TEST(ZebUtilityListTest, SingleNumbers) {
  // A missing text reads as 0, but an empty one throws below: absent and malformed are kept apart.
  EXPECT_EQ(ZebUtility::ToInt(std::nullopt), 0);
  EXPECT_EQ(ZebUtility::ToInt("42"), 42);
  EXPECT_EQ(ZebUtility::ToInt(" -7 "), -7);
  EXPECT_FLOAT_EQ(ZebUtility::ToFloat(std::nullopt), 0.0f);
  EXPECT_FLOAT_EQ(ZebUtility::ToFloat("2.5"), 2.5f);
  EXPECT_FLOAT_EQ(ZebUtility::ToFloat("-3"), -3.0f);
  // Hex notation, a sign alone, a doubled sign and a value beyond int all throw instead of giving
  // a partly read number.
  for (const char* bad : {"", " ", "3x", "0x10", "+", "--1", "99999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ZebUtility::ToInt(bad), std::invalid_argument);
  }
  EXPECT_THROW(ZebUtility::ToFloat("1,5"), std::invalid_argument);
}

TEST(ZebUtilityVersionTest, NamesAndCodes) {
  // The last two digits are the second and third part and everything before them is the first, so
  // 1234 gives 12.3.4 and 5 gives 0.0.5. A second number of 0 or more is appended as a fourth
  // part; -1 leaves it out.
  const std::tuple<int, int, const char*> names[] = {
      {123, -1, "1.2.3"},   {123, 7, "1.2.3.7"}, {100, -1, "1.0.0"},
      {1234, -1, "12.3.4"}, {5, 0, "0.0.5.0"},   {209, 12, "2.0.9.12"},
  };
  for (const auto& [app, res, name] : names)
    EXPECT_EQ(ZebUtility::ToVersionName(app, res), name) << app << " " << res;

  const std::pair<const char*, int> codes[] = {
      {"1.2", 0}, {"1.2.3", 123}, {"1.2.3.9", 123}, {"12.3.4", 1234}, {"", 0}, {"7", 0},
  };
  for (const auto& [name, code] : codes) EXPECT_EQ(ZebUtility::ToVersionCode(name), code) << name;
  // The way back works because the second and third part are single digits: 209 becomes 2.0.9 and
  // then 209 again.
  EXPECT_EQ(ZebUtility::ToVersionCode(ZebUtility::ToVersionName(209)), 209);
  EXPECT_THROW(ZebUtility::ToVersionCode("1.x.3"), std::invalid_argument);
}

TEST(ZebUtilityRandomTest, WeightedIndexNeverPicksZeroWeights) {
  // A fixed seed makes the counts below the same in each run, so the limits cannot fail by chance.
  engine::Random::InitState(20240501);
  std::map<int, int> picks;
  const std::vector<int> weights{0, 5, 0, 5};
  for (int i = 0; i < 2000; ++i) ++picks[ZebUtility::GetRandomIndex(weights)];
  // Asks with count(), because reading picks[0] would insert the missing key.
  EXPECT_EQ(picks.count(0), 0u);
  EXPECT_EQ(picks.count(2), 0u);
  // Two equal weights share 2000 picks, about 1000 each, so 800 leaves plenty of room.
  EXPECT_GT(picks[1], 800);
  EXPECT_GT(picks[3], 800);

  // Weight 3 against weight 1: about three in four.
  picks.clear();
  for (int i = 0; i < 4000; ++i) ++picks[ZebUtility::GetRandomIndex(std::vector<int>{3, 1})];
  // 4000 * 3 / 4 = 3000. The standard deviation is about 27, so 150 is wide for chance but narrow
  // enough to catch a wrong ratio.
  EXPECT_NEAR(picks[0], 3000, 150);

  // With no weights, or only zeros, there is nothing to choose and the answer is still 0. A caller
  // with an empty list must check for that before using it as an index.
  const std::vector<int> degenerate[] = {{}, {0, 0, 0}, {0}, {4, 0, 0}};
  for (const auto& w : degenerate)
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ZebUtility::GetRandomIndex(w), 0);
  EXPECT_EQ(ZebUtility::GetRandomIndex(std::vector<int>{0, 0, 9}), 2);
  // The sum of the weights goes one past the int range; it is refused instead of wrapping to a
  // negative total.
  EXPECT_THROW(ZebUtility::GetRandomIndex(std::vector<int>{INT32_MAX, 1}), std::invalid_argument);
}

TEST(ZebUtilityRandomTest, TheSameSeedGivesTheSamePicks) {
  auto draw = [] {
    // Seeds inside the lambda, so both draws start from the same state.
    engine::Random::InitState(77);
    std::vector<int> out;
    for (int i = 0; i < 32; ++i)
      out.push_back(ZebUtility::GetRandomIndex(std::vector<int>{1, 1, 1}));
    return out;
  };
  EXPECT_EQ(draw(), draw());
}

TEST(ZebUtilityRandomTest, RandomSortListReachesEveryOrder) {
  engine::Random::InitState(5);
  const std::vector<char> items{'a', 'b', 'c'};
  std::map<std::string, int> orders;
  for (int i = 0; i < 1200; ++i) {
    const std::vector<char> sorted = ZebUtility::RandomSortList(items);
    // Multisets ignore the order but not the number of copies, so a lost or doubled element would
    // show up here.
    ASSERT_EQ(std::multiset<char>(sorted.begin(), sorted.end()),
              std::multiset<char>(items.begin(), items.end()));
    ++orders[std::string(sorted.begin(), sorted.end())];
  }
  ASSERT_EQ(orders.size(), 6u) << "every order of three elements";
  // 1200 shuffles over 6 orders are about 200 each; a clearly uneven shuffle would push some order
  // below 140.
  for (const auto& [order, count] : orders) EXPECT_GT(count, 140) << order;
  EXPECT_TRUE(ZebUtility::RandomSortList(std::vector<int>{}).empty());
}

// A small hierarchy in the device world's scene:
//   root ─ A ─ A1 ─ Target (A's)
//        │    └ Leaf
//        └ B ─ Target (B's)
class HierarchyTest : public ::testing::Test {
 protected:
  // The order of creation is the order among siblings, and the searches depend on it: A comes
  // before B, and A1 before Leaf. Two objects share the name Target on purpose.
  HierarchyTest() {
    root = world.scene.CreateGameObject("root");
    a = world.scene.CreateGameObject("A", root->transform());
    a1 = world.scene.CreateGameObject("A1", a->transform());
    deepTarget = world.scene.CreateGameObject("Target", a1->transform());
    leaf = world.scene.CreateGameObject("Leaf", a->transform());
    b = world.scene.CreateGameObject("B", root->transform());
    nearTarget = world.scene.CreateGameObject("Target", b->transform());
  }
  static bool Alive(engine::GameObject* object) { return !object->IsDestroyed(); }

  devicetest::DeviceWorld world;
  engine::GameObject* root;
  engine::GameObject* a;
  engine::GameObject* a1;
  engine::GameObject* deepTarget;
  engine::GameObject* leaf;
  engine::GameObject* b;
  engine::GameObject* nearTarget;
};

TEST_F(HierarchyTest, FindChildLooksUnderEachChildDepthFirst) {
  EXPECT_EQ(ZebUtility::FindChild_ByLoop(root->transform(), "B"), b->transform());
  // B's Target is nearer to the root, yet A's deeper one is found.
  EXPECT_EQ(ZebUtility::FindChild_ByLoop(root->transform(), "Target"), deepTarget->transform())
      << "A's subtree is searched before B";
  EXPECT_EQ(ZebUtility::FindChild_ByLoop(b->transform(), "Target"), nearTarget->transform());
  EXPECT_EQ(ZebUtility::FindChild_ByLoop(a->transform(), "Leaf"), leaf->transform())
      << "a direct child before anything deeper";
  EXPECT_EQ(ZebUtility::FindChild_ByLoop(root->transform(), "root"), nullptr) << "not itself";
  EXPECT_EQ(ZebUtility::FindChild_ByLoop(root->transform(), "Missing"), nullptr);
  EXPECT_EQ(ZebUtility::FindChild_ByLoop(nullptr, "A"), nullptr);

  // Only B's Target gets a label. The typed search takes the first object with the name and then
  // asks it for the component; it does not go on to a later match that has one.
  engine::Text* label = nearTarget->AddComponent<engine::Text>();
  EXPECT_EQ(ZebUtility::FindChild_ByLoop<engine::Text>(b->transform(), "Target"), label);
  EXPECT_EQ(ZebUtility::FindChild_ByLoop<engine::Text>(root->transform(), "Target"), nullptr)
      << "the first match has no label";
}

TEST_F(HierarchyTest, DestroyAllChildrenTakesTheActiveOnes) {
  a1->SetActive(false);  // goes with A, which is active
  b->SetActive(false);   // stays: inactive and directly under root
  // With false the starting object itself stays; with true, as used further down, it goes too.
  ZebUtility::DestroyAllChildren(root->transform(), false);
  // The child counts are read only after a frame, when the destroyed objects have left the
  // hierarchy.
  world.Frame();
  ASSERT_EQ(root->childCount(), 1);
  EXPECT_EQ(root->GetChild(0), b);
  EXPECT_EQ(b->childCount(), 1);

  // B is inactive and is now the starting point, so neither it nor its Target is touched, even
  // with true.
  ZebUtility::DestroyAllChildren(b->transform(), true);
  world.Frame();
  EXPECT_EQ(root->childCount(), 1) << "nothing below an inactive object";

  ZebUtility::DestroyAllChildren(root->transform(), true);
  world.Frame();
  // B was passed over twice while inactive, but it goes now because its parent is destroyed.
  EXPECT_EQ(world.scene.rootCount(), 0);
}

TEST_F(HierarchyTest, ClearChildTakesEveryDirectChild) {
  b->SetActive(false);
  // Unlike DestroyAllChildren, this ignores whether a child is active. The children are marked
  // destroyed at once but are still counted until the next frame.
  ZebUtility::ClearChild(root->transform());
  EXPECT_TRUE(a->IsDestroyed());
  EXPECT_TRUE(b->IsDestroyed());
  EXPECT_FALSE(root->IsDestroyed());
  world.Frame();
  EXPECT_EQ(root->childCount(), 0);
  ZebUtility::ClearChild(nullptr);
}

TEST_F(HierarchyTest, BoundsOfRenderersCollide) {
  engine::Mesh cube("cube");
  // Two opposite corners are enough for bounds from -0.5 to 0.5 on each axis; the mesh needs no
  // triangles.
  ASSERT_TRUE(cube.SetVertices({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}));
  auto place = [&](engine::GameObject* object, engine::Vector3 at, float scale) {
    object->transform()->SetPosition(at);
    object->transform()->SetLocalScale(engine::Vector3(scale));
    object->AddComponent<engine::MeshRenderer>()->SetMesh(&cube);
  };
  engine::GameObject* p = world.scene.CreateGameObject("p");
  engine::GameObject* q = world.scene.CreateGameObject("q");
  engine::GameObject* bare = world.scene.CreateGameObject("bare");
  place(p, {0, 0, 0}, 1.0f);
  place(q, {1.5f, 0, 0}, 2.0f);  // spans 0.5 .. 2.5 on x: touches p's face

  EXPECT_TRUE(ZebUtility::IsCollide_ByBounds(p, q));
  // q now starts at 1.6 - 1.0 = 0.6 on x, which leaves a gap of 0.1 after p's face at 0.5. Bounds
  // that merely touch count as colliding, as the check above shows.
  q->transform()->SetPosition({1.6f, 0, 0});
  EXPECT_FALSE(ZebUtility::IsCollide_ByBounds(p, q));
  // q spans 0 to 2 on x and y and -2 to 0 on z, so it overlaps p on all three axes. This time the
  // renderers are passed instead of their objects.
  q->transform()->SetPosition({1.0f, 1.0f, -1.0f});
  EXPECT_TRUE(ZebUtility::IsCollide_ByBounds(p->GetComponent<engine::MeshRenderer>(),
                                             q->GetComponent<engine::MeshRenderer>()));
  EXPECT_FALSE(ZebUtility::IsCollide_ByBounds(p, bare)) << "no renderer";
  EXPECT_FALSE(ZebUtility::IsCollide_ByBounds(p, nullptr));

  // A point exactly on the face at 0.5 is inside, and 0.51 is outside.
  EXPECT_TRUE(ZebUtility::IsCollide_ByPosBounds({0.5f, 0.0f, 0.2f}, p));
  EXPECT_FALSE(ZebUtility::IsCollide_ByPosBounds({0.51f, 0.0f, 0.0f}, p));
  // Without a renderer there are no bounds, so not even the object's own position is inside.
  EXPECT_FALSE(ZebUtility::IsCollide_ByPosBounds({0, 0, 0}, bare));
}

class DelayTest : public HierarchyTest {
 protected:
  int calls = 0;
  // The callbacks all raise the same counter, so the tests below compare running totals.
  std::function<void()> Count() {
    return [this] { ++calls; };
  }
};

TEST_F(DelayTest, TweenerDelayRunsOnceAfterItsTime) {
  // With no delay the callback runs inside the call, and the tween handed back is already over.
  EXPECT_FALSE(ZebUtility::DelayAction_ByTweener(a->transform(), 0.0f, Count(), false).IsActive());
  EXPECT_EQ(calls, 1) << "no delay: at once";

  const engine::Tween delay =
      ZebUtility::DelayAction_ByTweener(a->transform(), 0.5f, Count(), false);
  EXPECT_TRUE(delay.IsActive());
  // The checks stand at 0.4 and 0.6 s, on either side of the 0.5 s delay, far enough away that the
  // frame steps do not matter. The extra second later shows that it does not repeat.
  world.RunSeconds(0.4f);
  EXPECT_EQ(calls, 1);
  world.RunSeconds(0.2f);
  EXPECT_EQ(calls, 2);
  world.RunSeconds(1.0f);
  EXPECT_EQ(calls, 2);
}

TEST_F(DelayTest, TweenerDelayDiesWithItsObject) {
  ZebUtility::DelayAction_ByTweener(a1->transform(), 0.5f, Count(), false);
  ZebUtility::DelayAction_ByTweener(b->transform(), 0.5f, Count(), false);
  engine::Scene::Destroy(a);  // a1 goes with its parent
  world.RunSeconds(1.0f);
  // A delay whose object is destroyed is dropped without running its callback, and no tween stays
  // behind.
  EXPECT_EQ(calls, 1) << "only B's delay";
  EXPECT_EQ(world.tweens.ActiveCount(), 0u);
}

TEST_F(DelayTest, IndependentDelaysRunWhileTheGameIsPaused) {
  // A scale of 0 stops game time; delays whose last argument is true go on in real time.
  engine::Time::setTimeScale(0.0f);
  ZebUtility::DelayAction_ByTweener(a->transform(), 0.5f, Count(), true);
  ZebUtility::DelayAction_ByTweener(b->transform(), 0.5f, Count(), false);
  // Takes no transform, so this delay does not depend on any object.
  ZebUtility::DelayAction_ByTweenerGlobe(0.5f, Count(), true);
  world.RunSeconds(1.0f);
  EXPECT_EQ(calls, 2) << "the two on real time";
  // B's delay has not advanced during the pause and still needs its full 0.5 s. The scale is also
  // global, so it must not stay at 0.
  engine::Time::setTimeScale(1.0f);
  world.RunSeconds(0.6f);
  EXPECT_EQ(calls, 3);
}

TEST_F(DelayTest, RoutineDelayNeedsAnActiveObjectAndWaitsGameTime) {
  engine::Text* label = a1->AddComponent<engine::Text>();
  const engine::RoutineHandle atOnce = ZebUtility::DelayAction_ByCo(label, Count(), 0.0f);
  EXPECT_EQ(calls, 1) << "no delay: at once";
  EXPECT_FALSE(world.routines.IsRunning(atOnce));

  const engine::RoutineHandle handle = ZebUtility::DelayAction_ByCo(label, Count(), 0.5f);
  EXPECT_TRUE(world.routines.IsRunning(handle));
  world.RunSeconds(0.4f);
  EXPECT_EQ(calls, 1);
  world.RunSeconds(0.2f);
  EXPECT_EQ(calls, 2);

  engine::Time::setTimeScale(0.0f);
  // There is no real-time option here: the wait uses game time, so the whole 0.5 s is still left
  // once the scale returns to 1.
  ZebUtility::DelayAction_ByCo(label, Count(), 0.5f);
  world.RunSeconds(1.0f);
  EXPECT_EQ(calls, 2) << "game time stands still";
  engine::Time::setTimeScale(1.0f);
  world.RunSeconds(0.6f);
  EXPECT_EQ(calls, 3);

  // Turns off the parent only, yet the label's object below it becomes inactive with it. Even a
  // delay of 0, which otherwise runs at once, is then refused with an invalid handle.
  a->SetActive(false);
  EXPECT_FALSE(ZebUtility::DelayAction_ByCo(label, Count(), 0.0f).Valid());
  EXPECT_EQ(calls, 3) << "inactive object: nothing";
  EXPECT_FALSE(ZebUtility::DelayAction_ByCo(nullptr, Count(), 0.0f).Valid());
}

TEST_F(DelayTest, RoutineDelayEndsWhenItsObjectOrComponentGoes) {
  engine::Text* onA1 = a1->AddComponent<engine::Text>();
  engine::Text* onB = nearTarget->AddComponent<engine::Text>();
  engine::Text* onLeaf = leaf->AddComponent<engine::Text>();
  ZebUtility::DelayAction_ByCo(onA1, Count(), 0.5f);
  ZebUtility::DelayAction_ByCo(onB, Count(), 0.5f);
  ZebUtility::DelayAction_ByCo(onLeaf, Count(), 0.5f);
  // Gives the three routines a frame to be under way before their objects change.
  world.Frame();
  a1->SetActive(false);         // deactivated: its routine ends
  engine::Scene::Destroy(onB);  // the component goes, the object stays
  world.RunSeconds(1.0f);
  // Of three delays, one ends with its deactivated object and one with its destroyed component,
  // although that object itself lives on. The empty routine count shows that the ended ones are
  // removed and not left waiting.
  EXPECT_EQ(calls, 1) << "only the leaf's";
  EXPECT_EQ(world.routines.Count(), 0u);
}

}  // namespace
