// Every tutorial guide, played to its end in the whole headless game: the game starts from a
// save record that stands just before the guide's start condition, the condition is met the
// way the game meets it (an unlock point opens a position or an area part, a worker falls
// asleep, a maker runs out of coffee), and the bot plays through the joystick, following the
// guide's arrows as a player does. The guide must start, end before any of its time-outs could
// have ended it, and be stored as finished with its slot released.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../datatable/ShippedTable.h"
#include "GuideWorld.h"
#include "PlayerData.pb.h"
#include "engine/bt/Tree.h"
#include "engine/bt/TreeLoader.h"
#include "engine/core/Log.h"
#include "engine/framework/EventPool.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIManager.h"
#include "game/autopilot/AutopilotStation.h"
#include "game/guide/actions/PlayerGuideActionPointUi.h"
#include "game/map/GuideGbMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerEntityGetCoffeeEvent.h"
#include "game/player/PlayerEntityGiveCoffeeEvent.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/GuideFinishEvent.h"
#include "game/playerdata/GuideStartEvent.h"
#include "game/playerdata/LateGameRecord.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/staff/MakerStaffEntityLogic.h"
#include "game/staff/MakerStaffStopBelazyEvent.h"

namespace {

using guidetest::AreaPart;
using guidetest::GuideWorld;
using guidetest::RecordBefore;

// The game events a guide waits for, with the game second each arrived.
class EventLog {
 public:
  EventLog(const GuideWorld& world) : m_world(world) {
    Watch<game::GuideStartEvent>("start");
    Watch<game::GuideFinishEvent>("finish");
    Watch<game::MakerStaffStopBelazyEvent>("woken");
    Watch<game::PlayerEntityGetCoffeeEvent>("took coffee");
    Watch<game::PlayerEntityGiveCoffeeEvent>("gave coffee");
  }
  ~EventLog() {
    for (const auto& [id, handler] : m_handlers) game::GameEntry::Event().Unsubscribe(id, handler);
  }
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // The first time `what` arrived at or after `from`, or -1.
  double First(const std::string& what, double from = 0.0) const {
    for (const auto& [name, at] : m_seen)
      if (name == what && at >= from) return at;
    return -1.0;
  }

 private:
  template <typename E>
  void Watch(const std::string& what) {
    m_handlers.emplace_back(E::EventId, game::GameEntry::Event().Subscribe(
                                            E::EventId, [this, what](void*, const auto&) {
                                              m_seen.emplace_back(what, m_world.Now());
                                            }));
  }

  const GuideWorld& m_world;
  std::vector<std::pair<std::string, double>> m_seen;
  std::vector<std::pair<int, engine::EventPool::HandlerId>> m_handlers;
};

bool Finished(const Msg::PlayerData& record, Msg::GuideType guide) {
  const auto& list = record.guidedata().listfinishguide();
  return std::find(list.begin(), list.end(), guide) != list.end();
}

struct Case {
  Msg::GuideType guide;
  std::set<int> positions;      // unlocked in the record
  std::vector<AreaPart> parts;  // area parts open in the record
  // Meets the start condition (the map is built and the character shown).
  std::function<void(GuideWorld&, EventLog&)> meet;
  double startWithin;  // seconds after the condition is met
  // Seconds from start to finish: below what any of the guide's time-outs would take.
  double finishWithin;
  // What the player must have done while the guide ran, in this order.
  std::vector<std::string> playerDid;
  // The form whose hire button the guide's hand points at (empty: no hand), and the gold the
  // record holds for the press.
  std::string handForm = {};
  int gold = 0;
};

engine::GameObject* FindNamed(engine::GameObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (int i = 0; i < root.childCount(); ++i)
    if (engine::GameObject* found = FindNamed(*root.GetChild(i), name)) return found;
  return nullptr;
}

// The guide's hand on an open form, and that form's asset name.
engine::GameObject* FindHand(std::string* form = nullptr) {
  std::vector<engine::UIFormLogic*> forms;
  game::GameEntry::Services().ui->GetAllLoadedUIForms(forms);
  for (engine::UIFormLogic* f : forms)
    if (engine::GameObject* hand =
            FindNamed(*f->gameObject(), game::PlayerGuideActionPointUi::kHandName)) {
      if (form) *form = f->UIFormAssetName();
      return hand;
    }
  return nullptr;
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

// The player at the desk sees the hand, watches it bounce a moment over the hire button and
// taps where it points.
void FollowTheHand(GuideWorld& world, const std::string& expectedForm, double within) {
  std::string form;
  ASSERT_GE(world.RunUntil([&] { return FindHand(&form) != nullptr; }, within), 0.0)
      << "no hand showed";
  world.StopAutopilot();
  EXPECT_NE(form.find(expectedForm), std::string::npos) << form;
  engine::GameObject* hand = FindHand();
  engine::GameObject* button = hand->transform()->parent()->gameObject();
  EXPECT_EQ(button->name(), "T1Gold");
  auto* handRect = hand->GetComponent<engine::RectTransform>();
  float low = 1e9f, high = -1e9f;
  for (int frame = 0; frame < 60 && FindHand() == hand; ++frame) {
    low = std::min(low, handRect->anchoredPosition.y);
    high = std::max(high, handRect->anchoredPosition.y);
    world.RunFrames(1);
  }
  ASSERT_EQ(FindHand(), hand) << "the hand went while the form stayed";
  EXPECT_GT(high - low, 15.0f) << "the hand does not bounce";
  engine::UILayout::RebuildAll();
  const engine::Rect target = button->GetComponent<engine::RectTransform>()->screenRect();
  const engine::Rect palm = handRect->screenRect();
  const engine::Rect finger = hand->transform()
                                  ->GetChild(0)
                                  ->gameObject()
                                  ->GetComponent<engine::RectTransform>()
                                  ->screenRect();
  ASSERT_GT(target.size.x, 0.0f);
  EXPECT_NEAR(palm.center().x, target.center().x, target.size.x * 0.25f) << "not over it";
  EXPECT_TRUE(Overlap(finger, target)) << "the finger does not reach the button";
  EXPECT_GT(palm.size.x, 0.0f);
  // The tap goes through the hand to the button.
  const engine::GameObject* hit = engine::UIInput::Raycast(target.center());
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->transform()->IsChildOf(*button->transform())) << hit->name();
  EXPECT_FALSE(hit->transform()->IsChildOf(*hand->transform())) << "the hand takes the tap";
  engine::UIInput::Click(target.center());
}

// The guide mark of the napping worker is a maker who naps now.
bool NappingMarked(GuideWorld& world) {
  engine::GameObject* marked = world.map().GetGuideMarkGB(game::MarkType::BelazyStaff);
  const auto* maker = marked ? marked->GetComponent<game::MakerStaffEntityLogic>() : nullptr;
  return maker && maker->GetWorkerState() == game::WorkerState::BeLazy;
}

// The factory's makers work until they need coffee; the player then carries goods from the
// goods machine to their workbench, and the workbench asks for coffee for them.
void CarryGoodsToAThirstyMaker(GuideWorld& world) {
  using Kind = game::AutopilotStation::Kind;
  auto needsCoffee = [&] {
    auto* bench = dynamic_cast<game::ItemHandlerLogic*>(world.map().GetMapPosEntityLogic(103));
    if (!bench) return false;
    for (const auto& staff : bench->entityData->arrMakerStaffLogic)
      if (staff.get() && staff->GetWorkerState() == game::WorkerState::NeedCoffee) return true;
    return false;
  };
  ASSERT_GE(world.RunUntil(needsCoffee, 90.0), 0.0) << "no maker ran out of coffee";
  const auto machine = world.StationSpot(102, static_cast<int>(Kind::Machine));
  const auto bench = world.StationSpot(103, static_cast<int>(Kind::ItemReceiver));
  ASSERT_TRUE(machine && bench);
  ASSERT_TRUE(world.WalkTo(*machine, 30.0)) << "the goods machine is out of reach";
  ASSERT_GE(
      world.RunUntil([&] { return world.player().GetItemRenderDataCount(ConfigPB::NorItem) >= 3; },
                     20.0),
      0.0)
      << "no goods from the machine";
  ASSERT_TRUE(world.WalkTo(*bench, 30.0)) << "the workbench is out of reach";
  ASSERT_GE(world.RunUntil(
                [&] { return world.player().GetItemRenderDataCount(ConfigPB::NorItem) == 0; }, 5.0),
            0.0)
      << "the workbench took no goods";
}

void UnlockPos(GuideWorld& world, int posId) {
  world.Unlock(posId);
}

const std::set<int> kArea0Desks{3, 4, 5};
const std::set<int> kArea0Normal{3, 4, 5, 6, 7};
const std::set<int> kArea0All{3, 4, 5, 6, 7, 11, 12, 13};
const std::set<int> Join(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

TEST(GuideScenario, EveryGuideRunsToItsEndAsAPlayerPlaysIt) {
  const Case cases[] = {
      // The first start: the map build starts it; goods, desk, pile and the second desk's pad.
      {Msg::NewBie, {}, {}, [](GuideWorld&, EventLog&) {}, 2.0, 90.0, {}},
      // The second workbench: a camera tour of the HR and manager sites.
      {Msg::UnlockHrAndManger,
       {},
       {},
       [](GuideWorld& w, EventLog&) { UnlockPos(w, 3); },
       1.0,
       12.0,
       {}},
      // The HR station beside three workbenches: the boss and the advanced half's gate, 3 s on.
      {Msg::UnlockArea1,
       kArea0Desks,
       {},
       [](GuideWorld& w, EventLog&) { UnlockPos(w, 6); },
       4.0,
       22.0,
       {}},
      // The same station, the hiring lesson 15 s on.
      // The same station, the hiring lesson 15 s on: the hand on the desk's hire button.
      {Msg::Area0AddStaff,
       kArea0Desks,
       {},
       [](GuideWorld& w, EventLog&) { UnlockPos(w, 6); },
       16.0,
       30.0,
       {},
       "HelperUpgrades",
       100000},
      // Area 0's advanced half opens while a worker naps: wake them.
      {Msg::RestPos,
       kArea0Normal,
       {},
       [](GuideWorld& w, EventLog&) {
         // While the advanced half is locked the workbenches' makers nap at once: the guide
         // points at the one that fell asleep last.
         ASSERT_GE(w.RunUntil([&] { return NappingMarked(w); }, 60.0), 0.0)
             << "no worker fell asleep";
         w.UnlockArea(0, true);
       },
       1.0,
       40.0,
       {"woken"}},
      // A factory maker out of coffee while the player hands in goods: a cup from the machine
      // to the maker.
      {Msg::CarryCoffee,
       Join(kArea0All, {102, 103, 104, 105}),
       {{0, true}, {1, false}},
       [](GuideWorld& w, EventLog&) { CarryGoodsToAThirstyMaker(w); },
       5.0,
       40.0,
       {"took coffee", "gave coffee"}},
      // The factory's third workbench beside its machine: the park's gate.
      {Msg::UnlockArea2,
       Join(kArea0All, {102, 103, 104, 108, 109}),
       {{0, true}, {1, false}},
       [](GuideWorld& w, EventLog&) { UnlockPos(w, 112); },
       1.0,
       20.0,
       {}},
      {Msg::Area1AddStaff,
       Join(kArea0All, {102, 103, 104}),
       {{0, true}, {1, false}},
       [](GuideWorld& w, EventLog&) { UnlockPos(w, 108); },
       16.0,
       30.0,
       {},
       "HelperUpgrades2",
       100000},
      {Msg::Area2AddStaff,
       Join(kArea0All, {102, 103, 104, 108, 109, 112, 115, 116, 202, 203, 204}),
       {{0, true}, {1, false}, {1, true}, {2, false}},
       [](GuideWorld& w, EventLog&) { UnlockPos(w, 207); },
       16.0,
       30.0,
       {},
       "HelperUpgrades3",
       1000000},
  };
  for (const Case& c : cases) {
    const std::string name = Msg::GuideType_Name(c.guide);
    SCOPED_TRACE(name);
    GuideWorld world(RecordBefore(c.guide, c.positions, c.parts, c.gold));
    ASSERT_TRUE(world.InGame()) << world.StartupError();
    const int errorsBefore = engine::Log::ErrorCount();
    EventLog log(world);
    // The record was taken as it stands: nothing of it was refused.
    for (int posId : c.positions)
      ASSERT_TRUE(world.playerData().PosUnlockDataMgr().PosIsUnlock(posId)) << posId;

    c.meet(world, log);
    if (testing::Test::HasFatalFailure()) return;
    world.StartAutopilot();
    game::GuideDataMgr& guides = world.guides();
    const double startAfter =
        world.RunUntil([&] { return guides.currActiveGuideType == c.guide; }, c.startWithin);
    ASSERT_GE(startAfter, 0.0) << "did not start within " << c.startWithin << " s";
    const double startedAt = world.Now();
    if (!c.handForm.empty()) {
      FollowTheHand(world, c.handForm, c.finishWithin);
      if (testing::Test::HasFatalFailure()) return;
    }
    const double ran = world.RunUntil(
        [&] { return guides.IsFinishGuide(c.guide) && guides.currActiveGuideType == Msg::None; },
        c.finishWithin - (world.Now() - startedAt));
    ASSERT_GE(ran, 0.0) << "did not end within " << c.finishWithin << " s";
    double after = startedAt;
    for (const std::string& what : c.playerDid) {
      const double at = log.First(what, after);
      EXPECT_GE(at, 0.0) << "the player's '" << what << "' never came while it ran";
      after = std::max(after, at);
    }
    EXPECT_LE(after, world.Now());
    EXPECT_GE(log.First("finish", startedAt), 0.0) << "no GuideFinishEvent";
    if (!c.handForm.empty()) {
      EXPECT_EQ(FindHand(), nullptr) << "the hand stays after the press";
    }

    world.RunFrames(90);  // the record reaches the device a second after a change at most
    EXPECT_TRUE(Finished(world.StoredRecord(), c.guide)) << world.StoredRecord().DebugString();
    EXPECT_TRUE(guides.queueWaitExecuteGuide.empty());
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore) << "errors were logged";
  }
}

}  // namespace

namespace {

// A graph walks the shipped character over the shipped map's navigation mesh with
// PlayerGuideActionMovePlayer; afterwards the joystick walks it again.
TEST(GuideScenario, AGraphWalksTheCharacterOnTheMapAndGivesTheStickBack) {
  GuideWorld world(RecordBefore(Msg::None, {}, {}, 0));
  ASSERT_TRUE(world.InGame()) << world.StartupError();
  const int errorsBefore = engine::Log::ErrorCount();
  engine::bt::TreeLoadResult loaded = engine::bt::TreeLoader::Parse(
      R"(<root BTCPP_format="4"><BehaviorTree ID="Walk"><Sequence>)"
      R"(<PlayerGuideActionStopPlayerMove/><PlayerGuideActionPlayerCtrlEnable bEnable="false"/>)"
      R"(<PlayerGuideActionMovePlayer targetPos="{target}"/>)"
      R"(<PlayerGuideActionPlayerCtrlEnable bEnable="true"/>)"
      R"(</Sequence></BehaviorTree></root>)",
      "walk graph");
  ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
  const engine::Vector3 from = world.player().transform()->position();
  const engine::Vector3 target = from + engine::Vector3(4.0f, 0.0f, -3.0f);
  loaded.tree->blackboard().Set("target", target);
  engine::bt::TaskStatus status = engine::bt::TaskStatus::Running;
  const double took = world.RunUntil(
      [&] {
        status = loaded.tree->Tick(GuideWorld::kDt);
        return status != engine::bt::TaskStatus::Running;
      },
      5.0);
  ASSERT_GE(took, 0.0) << "the character did not arrive";
  EXPECT_EQ(status, engine::bt::TaskStatus::Success);
  const engine::Vector3 at = world.player().transform()->position();
  EXPECT_LT(glm::distance(engine::Vector2(at.x, at.z), engine::Vector2(target.x, target.z)), 0.3f);
  EXPECT_LT(took, 2.0);  // 5 units at the walking speed
  EXPECT_FALSE(world.player().InGuide);

  game::GamePlayMgr::Instance()->RefreshPlayerMoveDir(engine::Vector2(-1.0f, 0.0f));
  world.RunFrames(30);
  game::GamePlayMgr::Instance()->StopPlayerMove();
  EXPECT_LT(world.player().transform()->position().x, at.x - 1.5f) << "the stick does not walk it";
  EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);
}

}  // namespace
