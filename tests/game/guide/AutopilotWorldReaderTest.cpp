// The autopilot's reading of the map keeps what does not change from frame to frame. While the
// bot plays the whole game (positions open, stations and staff show, unlock points go, the
// tutorial's arrows come and go), a reader kept for the whole run must read, every frame, the
// same world as a reader made new for that frame.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GuideWorld.h"
#include "PlayerData.pb.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/autopilot/AutopilotWorld.h"
#include "game/autopilot/AutopilotWorldReader.h"
#include "game/guide/GuideUiBeat.h"
#include "game/map/MapEntityRoot.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"

namespace {

using guidetest::AreaPart;
using guidetest::GuideWorld;
using guidetest::RecordBefore;
using Kind = game::AutopilotStation::Kind;

std::string Describe(const game::AutopilotStation& s) {
  std::ostringstream out;
  out << "kind " << static_cast<int>(s.kind) << " id " << s.id << " area " << s.area << " at ("
      << s.spot.x << ", " << s.spot.z << ") count " << s.count << " price " << s.price
      << " capacity " << s.capacity << " stalled " << s.stalled << " gain "
      << static_cast<int>(s.gain);
  return out.str();
}

// Where two readings part, in words.
std::string Difference(const game::AutopilotWorld& kept, const game::AutopilotWorld& fresh) {
  std::ostringstream out;
  if (kept.stations.size() != fresh.stations.size())
    out << kept.stations.size() << " stations kept, " << fresh.stations.size() << " fresh; ";
  for (size_t i = 0; i < std::min(kept.stations.size(), fresh.stations.size()); ++i)
    if (!(kept.stations[i] == fresh.stations[i])) {
      out << "station " << i << ": kept " << Describe(kept.stations[i]) << ", fresh "
          << Describe(fresh.stations[i]);
      break;
    }
  return out.str();
}

struct Case {
  const char* name;
  Msg::PlayerData record;
  double seconds;
  // What must have happened meanwhile, so the kept reader's caches were put to the test.
  int minUnlocks;
  bool arrowsShow;
};

TEST(AutopilotWorldReader, AReaderKeptForTheRunReadsWhatANewOneReads) {
  const std::vector<Case> cases = {
      // The tutorial from its start: its arrows, the first workbenches and the first staff.
      {"tutorial", RecordBefore(Msg::NewBie, {}, {}, 0), 150.0, 3, true},
      // The workshop's normal half open with gold to spare: the bot buys a point every few
      // seconds, so stations and the upgrade points show one after another.
      {"buying", RecordBefore(Msg::None, {}, {}, 40000), 120.0, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuideWorld world(c.record);
    ASSERT_TRUE(world.InGame()) << world.StartupError();
    const game::PosUnlockDataMgr& unlock = world.playerData().PosUnlockDataMgr();
    const int unlockedBefore = unlock.GetUnLockPosCount();
    world.StartAutopilot();
    game::AutopilotWorldReader keptReader;
    game::AutopilotWorld kept, fresh;
    std::set<size_t> stationCounts;
    bool arrowSeen = false;
    int frames = 0;
    for (; frames < static_cast<int>(c.seconds / GuideWorld::kDt); ++frames) {
      world.RunFrames(1);
      ASSERT_TRUE(keptReader.Read(kept));
      ASSERT_TRUE(game::AutopilotWorldReader().Read(fresh));
      ASSERT_TRUE(kept == fresh) << "frame " << frames << ": " << Difference(kept, fresh);
      stationCounts.insert(kept.stations.size());
      for (const game::AutopilotStation& s : kept.stations)
        arrowSeen = arrowSeen || s.kind == Kind::GuideArrow;
    }
    EXPECT_GE(unlock.GetUnLockPosCount() - unlockedBefore, c.minUnlocks);
    EXPECT_GE(stationCounts.size(), 3u) << "the map hardly changed";
    if (c.arrowsShow) {
      EXPECT_TRUE(arrowSeen) << "no tutorial arrow showed";
    }
  }
}

int Arrows(const game::AutopilotWorld& world) {
  int n = 0;
  for (const game::AutopilotStation& s : world.stations) n += s.kind == Kind::GuideArrow ? 1 : 0;
  return n;
}

// An arrow made under the map's guides while the game runs shows to a reader that read before
// it came, it hides with its object and it goes when destroyed.
TEST(AutopilotWorldReader, AnArrowAddedUnderTheGuidesIsSeenAndGoesAgain) {
  GuideWorld world(RecordBefore(Msg::None, {}, {}, 0));
  ASSERT_TRUE(world.InGame()) << world.StartupError();
  game::AutopilotWorldReader keptReader;
  game::AutopilotWorld kept, fresh;
  ASSERT_TRUE(keptReader.Read(kept));
  const int before = Arrows(kept);

  engine::Transform* guides = game::MapEntityRoot::Instance()->transform()->Find("Guides");
  ASSERT_NE(guides, nullptr);
  engine::GameObject* arrow = guides->gameObject()->scene()->CreateGameObject("Arrow", guides);
  arrow->transform()->SetPosition(engine::Vector3(3.0f, 1.0f, -2.0f));
  arrow->AddComponent<game::GuideUiBeat>();
  const auto readBoth = [&] {
    world.RunFrames(1);
    ASSERT_TRUE(keptReader.Read(kept));
    ASSERT_TRUE(game::AutopilotWorldReader().Read(fresh));
    ASSERT_TRUE(kept == fresh) << Difference(kept, fresh);
  };
  struct Step {
    const char* name;
    std::function<void()> act;
    int arrows;
  };
  const Step steps[] = {
      {"made", [] {}, before + 1},
      {"hidden", [&] { arrow->SetActive(false); }, before},
      {"shown", [&] { arrow->SetActive(true); }, before + 1},
      {"destroyed", [&] { engine::Scene::Destroy(arrow); }, before},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    readBoth();
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(Arrows(kept), step.arrows);
  }
}

}  // namespace
