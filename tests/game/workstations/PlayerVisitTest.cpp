// The machines meet the real player character through their trigger volumes. The player's own
// test world (its tables, scene and shown character) is reused as it stands.
#include "../player/PlayerWorld.cpp"

#include <any>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/map/MapEntityMark.h"
#include "game/map/workstations/NorItemMachineLogic.h"
#include "game/map/workstations/PlayerGetItemTrigger.h"
#include "game/map/workstations/TrolleyLogic.h"
#include "game/map/workstations/TrolleyTrigger.h"
#include "game/map/workstations/VendingTrigger.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/NormalDataMgr.h"
#include "support/FormLayer.h"

namespace {

// A mark with every sub-point as a child object.
game::MapEntityMark* NewMark(engine::Scene& scene, int posId) {
  engine::GameObject* root = scene.CreateGameObject("mark");
  auto* mark = root->AddComponent<game::MapEntityMark>();
  mark->posId = posId;
  mark->outPutPosGap = engine::Vector3(0.5f);
  // One child is made for each TransType value below Max, so a machine shown on this mark finds a
  // transform for whichever sub-point it asks for.
  for (int t = 0; t < static_cast<int>(game::TransType::Max); ++t) {
    const auto type = static_cast<game::TransType>(t);
    mark->listTransInfos.push_back(
        {type, scene.CreateGameObject(game::TransTypeName(type), root->transform())->transform()});
  }
  // Runs once the list is complete and before a test calls GetTrans; points added to the list
  // later would not be part of this call.
  mark->BuildMaps();
  return mark;
}

// Places the point and gives it a 2-unit cube marked as a trigger, so the player can stand inside
// it. The tests put it at (0, 1, 2), where the shown player already is, so a visit begins without
// any walking.
void MakeVolume(engine::Transform* ts, const engine::Vector3& at) {
  ts->SetPosition(at);
  auto* box = ts->gameObject()->AddComponent<engine::BoxCollider>();
  box->SetSize(engine::Vector3(2.0f, 2.0f, 2.0f));
  box->SetTrigger(true);
}

// Traces one visit: with 25 held and 10 per piece of money, two pieces reach the trolley and 25 -
// 2 * 10 = 5 stays in the overflow. The wait is 0.5 s, so the check after 0.3 s finds nothing and
// the one after 0.7 s finds both pieces.
TEST(PlayerVisitTest, TrolleyCollectsOncePerVisitWithTheNoAdsEntitlement) {
  playertest::PlayerWorld world;
  world.ShowPlayer();
  world.playerData().NormalDataMgr().IsNoAds(true);
  engine::Scene& scene = game::GameEntry::Scene().PersistentScene();
  ConfigPB::AreaPos row;
  row.set_posid(2);
  row.set_areaid(1);
  for (int v : {3, 1, 1}) row.add_outxyz(v);
  row.set_pitchmoneysinglevalue(10);
  game::MapEntityMark* mark = NewMark(scene, 2);
  engine::Transform* confirm = mark->GetTrans(game::TransType::TrolleyCollectConfirmUi);
  MakeVolume(confirm, engine::Vector3(0.0f, 1.0f, 2.0f));
  auto* trigger = confirm->gameObject()->AddComponent<game::TrolleyTrigger>();
  trigger->totalTime = 0.5f;
  auto data = std::make_shared<game::TrolleyData>(-2, "entity", mark, &row);
  auto* trolley = scene.CreateGameObject("entity")->AddComponent<game::TrolleyLogic>();
  // The cast to the base pointer matters: std::any keeps the exact type it is given, and a
  // shared_ptr to TrolleyData would not match an any_cast to a shared_ptr to EntityData.
  trolley->OnShow(std::any(std::static_pointer_cast<game::EntityData>(data)));
  // Showing the trolley is what links it to the trigger already sitting on its confirm point. The
  // rest of the visit depends on that link, so the test stops here without it.
  ASSERT_EQ(trigger->trolleyLogic, trolley);

  data->payout.moneyOverflowValue = 25;  // as if the previous area's handlers had held it
  world.RunSeconds(0.3);
  EXPECT_EQ(trolley->GetMoneyCount(), 0) << "not stayed long enough";
  world.RunSeconds(0.4);
  EXPECT_TRUE(trigger->bHasCanPlayAd);
  EXPECT_EQ(trolley->GetMoneyCount(), 2);
  EXPECT_EQ(data->payout.moneyOverflowValue, 5);
  // Three more pieces' worth is put in while the player stands still, so an unchanged count comes
  // from the spent visit and not from a lack of money.
  data->payout.moneyOverflowValue = 30;
  world.RunSeconds(1.0);
  EXPECT_EQ(trolley->GetMoneyCount(), 2) << "spent until the player leaves";
}

TEST(PlayerVisitTest, VendingUpgradePointOpensItsFormOncePerVisit) {
  playertest::PlayerWorld world;
  world.ShowPlayer();
  testsupport::FormLayer forms(world.app());
  // Checks the name of each form opened so far and returns their area indexes in order. The list
  // is cumulative: one opening gives {1}, a second visit gives {1, 1}.
  const auto opened = [&forms] {
    std::vector<int> areas;
    for (size_t i = 0; i < forms.opened.size(); ++i) {
      EXPECT_EQ(forms.opened[i], "VendingUpgrade");
      areas.push_back(std::any_cast<int>(forms.userData[i]));
    }
    return areas;
  };
  engine::GameObject* point =
      game::GameEntry::Scene().PersistentScene().CreateGameObject("BuffTrigger");
  MakeVolume(point->transform(), engine::Vector3(0.0f, 1.0f, 2.0f));
  auto* trigger = point->AddComponent<game::VendingTrigger>();
  trigger->areaIndex = 1;
  trigger->totalTime = 0.5f;
  EXPECT_FALSE(point->activeSelf()) << "hidden until its vending machine shows it";
  // Plays the vending machine's part, since no machine exists in this test.
  point->SetActive(true);

  // Three times the 0.5 s wait, so a trigger that restarted its countdown while occupied would
  // have opened the form more than once.
  world.RunSeconds(1.5);
  EXPECT_EQ(opened(), (std::vector<int>{1})) << "staying on does not open it again";
  // Sends the direction again before each frame and stops the player at the end. Equal frame
  // counts in opposite directions bring the player back to where the walk began.
  auto walk = [&](engine::Vector2 dir, int frames) {
    for (int i = 0; i < frames; ++i) {
      world.gamePlay().RefreshPlayerMoveDir(dir);
      world.RunFrames(1);
    }
    world.gamePlay().StopPlayerMove();
  };
  walk(engine::Vector2(1.0f, 0.0f), 60);  // 5 units away: out of the volume
  EXPECT_FLOAT_EQ(trigger->currTime, 0.0f);
  // The same 60 frames back put the player inside again, and the 1 s that follows covers the full
  // 0.5 s wait from zero.
  walk(engine::Vector2(-1.0f, 0.0f), 60);
  world.RunSeconds(1.0);
  EXPECT_EQ(opened(), (std::vector<int>{1, 1}));
}

TEST(PlayerVisitTest, PlayerStandingAtAMachineCollectsAtItsOwnCadence) {
  playertest::PlayerWorld world;
  game::PlayerEntityLogic& player = world.ShowPlayer();
  engine::Scene& scene = game::GameEntry::Scene().PersistentScene();

  ConfigPB::AreaPos row;
  row.set_posid(1);
  row.set_areaid(0);
  for (int v : {2, 3, 1}) row.add_outxyz(v);
  // An item each 50 ms could yield about 40 in 2 s, four times what the player can pick up, so the
  // player's cadence sets the result and not the machine's.
  row.set_pitchspeed(50);
  game::MapEntityMark* mark = NewMark(scene, 1);
  engine::Transform* volume = mark->GetTrans(game::TransType::PlayerGetItemTrigger);
  MakeVolume(volume, engine::Vector3(0.0f, 1.0f, 2.0f));  // around the born point

  auto data = std::make_shared<game::NorItemMachineData>(-1, "entity", mark, &row);
  auto* machine = scene.CreateGameObject("entity")->AddComponent<game::NorItemMachineLogic>();
  machine->OnShow(std::any(std::static_pointer_cast<game::EntityData>(data)));
  ASSERT_NE(volume->gameObject()->GetComponent<game::PlayerGetItemTrigger>(), nullptr);

  // The world's frame moves the player and the triggers, while the machine is updated by hand
  // right after it with a 1/60 s step.
  for (int frame = 0; frame < 120; ++frame) {
    world.RunFrames(1);
    machine->OnUpdate(1.0f / 60.0f, 1.0f / 60.0f);
  }
  // The trigger volume alone has registered the player here; the test never joins a taker itself.
  EXPECT_EQ(data->playerEntityLogic, &player);
  const int carried = player.GetItemRenderDataCount(ConfigPB::NorItem);
  // 2 s at the player's 200 ms collect cadence: about 10, never more than its capacity.
  EXPECT_GE(carried, 8);
  EXPECT_LE(carried, playertest::kArea0Capacity);
}

}  // namespace
