// Every shipped form, opened in the running game and worked through the pointer routing on its
// real layout, as a player does.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <any>
#include <string>
#include <vector>

#include "FormsWorld.h"
#include "engine/framework/Localization.h"
#include "engine/framework/SettingStore.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIManager.h"
#include "game/datatable/UIFormNameConst.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/NoAdsPurchase.h"
#include "game/ui/UIExtension.h"
#include "game/ui/show_msg_userdata.h"

using uitest::FormsWorld;

namespace {

game::BuffDataMgr& Buffs() {
  return game::PlayerDataMgr::Instance()->BuffDataMgr();
}

// The user data each form is opened with by the game.
std::any UserDataOf(std::string_view form) {
  // Tested before the general "Upgrade" match below, which this name would also satisfy and which
  // would give it 0 instead of 1.
  if (form == "CoffeeUpgrade") return 1;
  if (form == "show_msg") {
    game::show_msg_userdata data;
    data.msg = "hello";
    data.durtion = 5.0f;
    return data;
  }
  if (form.find("Upgrade") != std::string_view::npos || form == "event_lock_play" ||
      form == "event_hire")
    return 0;
  return {};
}

}  // namespace

// One world for the whole table: each form opens on top of the main form, shows visible
// widgets, runs its script without an error, and closes through its own script.
TEST(ShippedForms, EveryFormOpensWithItsScriptAndWidgets) {
  FormsWorld world;
  ASSERT_TRUE(world.IsOpen("UIMain"));
  // The log grows over the whole table, so errors are compared with this starting count and not
  // with zero.
  const int errorsBefore = world.CountLogLines("[error]");
  for (std::string_view name : game::UIFormNameConst::All) {
    const std::string form(name);
    SCOPED_TRACE(form);
    // The launch has already opened the main form. It is checked where it stands and, further
    // down, left open so the other forms still have it beneath them.
    if (form != "UIMain") {
      ASSERT_TRUE(world.Open(form, UserDataOf(form)));
    }
    bool found = false;
    // The dump lists the open forms together, so the entry is searched for by name, and an entry
    // without widgets counts as a failure.
    const nlohmann::json screen = world.Screen();
    for (const auto& f : screen["forms"])
      if (f["name"] == form) found = !f["widgets"].empty();
    EXPECT_TRUE(found) << "visible widgets";
    if (form == "UIMain") continue;
    // The manager looks forms up by asset path, so the short name from the table needs the folder
    // in front of it.
    world.app().Services().ui->CloseUIForm(
        world.app().Services().ui->GetUIForm("Assets/Res/UI/" + form));
  }
  // Checked once after the loop, so a failure here does not name the form that logged the error.
  EXPECT_EQ(world.CountLogLines("[error]"), errorsBefore);
}

TEST(ShippedForms, MainFormShowsTheGoldCountingUp) {
  FormsWorld world;
  // No frames are run first: straight after launch the label must already show the full amount.
  EXPECT_EQ(world.Text("UIMain", "Gold"), std::to_string(world.Gold()));
  const int before = world.Gold();
  world.GiveGold(1000);
  world.RunFrames(6);  // 0.1 s into the 0.4 s count
  const std::string mid = world.Text("UIMain", "Gold");
  EXPECT_NE(mid, std::to_string(before + 1000)) << "still counting";
  // Together with the first 0.1 s this makes 0.6 s, well past the 0.4 s count, so the final amount
  // must stand.
  world.RunSeconds(0.5);
  EXPECT_EQ(world.Text("UIMain", "Gold"), game::MapUnLockUiBev::FormatMoney(before + 1000));
}

// The HUD's stick shows while the setting is on and the no-ads button while the player does not
// own no-ads, each way as either changes, and again after the HUD is closed and reopened.
TEST(ShippedForms, MainFormFollowsTheStickSettingAndTheEntitlement) {
  FormsWorld world;
  game::NormalDataMgr& normal = game::PlayerDataMgr::Instance()->NormalDataMgr();
  const struct {
    // The steps run in order on one world, so each starts from the state the last one left. The
    // first sets both values, the second hides the stick, the third and fourth flip both each way.
    // The fifth keeps the values and just reopens the HUD, and the sixth changes both right before
    // reopening.
    bool stick;
    bool noAds;
    bool reopen;
  } steps[] = {{true, false, false}, {false, false, false}, {true, true, false},
               {false, false, false}, {false, false, true}, {true, true, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "stick " << step.stick << ", no-ads " << step.noAds
                                    << ", reopened " << step.reopen);
    // Called with an argument, these two functions write the value; without one, IsNoAds reads it.
    normal.IsShowJoyStick(step.stick);
    normal.IsNoAds(step.noAds);
    if (step.reopen) {
      engine::UIManager& ui = *world.app().Services().ui;
      ui.CloseUIForm(ui.GetUIForm("Assets/Res/UI/UIMain"));
      // The close takes effect over the next frames, and opening again before that could meet the
      // old HUD.
      world.RunFrames(2);
      ASSERT_FALSE(world.IsOpen("UIMain"));
      ASSERT_TRUE(world.Open("UIMain"));
    }
    world.RunFrames(2);
    // A hidden widget comes back as null. The stick is therefore null exactly when its setting is
    // off, and the button null exactly when no-ads is owned.
    EXPECT_EQ(world.Widget("UIMain", "JoyStickArea").is_null(), !step.stick);
    EXPECT_EQ(world.Widget("UIMain", "NoAds").is_null(), step.noAds);
  }
}

TEST(ShippedForms, MainFormButtonsOpenTheirForms) {
  struct Case {
    const char* button;
    const char* form;
  };
  for (const Case c :
       {Case{"Settings", "UISettings"}, Case{"Map", "UIMap"}, Case{"NoAds", "ask_buy_noads"}}) {
    SCOPED_TRACE(c.button);
    // Each button gets its own world, so a form opened by the previous case cannot cover the next
    // button.
    FormsWorld world;
    ASSERT_TRUE(world.Click("UIMain", c.button));
    // A click just starts the opening; the form counts as open once its script has loaded some
    // frames later.
    EXPECT_TRUE(world.RunUntil([&] { return world.ScriptLoaded(c.form); }, 2.0));
  }
}

// Each upgrade panel buys its first track for gold: the price leaves the gold, the level rises.
TEST(ShippedForms, UpgradeBoughtAndPaidOnEveryPanel) {
  struct Case {
    const char* form;
    int area;
    ConfigPB::BuffEffectType buff;
  };
  // Three of the panels sell the same effect, each for its own area, so the area has to reach both
  // the form and the level lookup.
  const Case cases[] = {
      {"VendingUpgrade", 0, ConfigPB::BuffEffectVending},
      {"HelperUpgrades", 0, ConfigPB::BuffEffectWorkersHire},
      {"HelperUpgrades2", 1, ConfigPB::BuffEffectWorkersHire},
      {"HelperUpgrades3", 2, ConfigPB::BuffEffectWorkersHire},
      {"Lead_Upgrades", 0, ConfigPB::BuffEffectLeadingCollect},
      {"CoffeeUpgrade", 1, ConfigPB::BuffEffectCoffeeYield},
  };
  FormsWorld world;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    ASSERT_TRUE(world.Open(c.form, c.area));
    const int level = Buffs().GetCurrActiveBuffLevel(c.area, c.buff);
    // Price and level are read before the purchase because buying moves both on to the next step.
    const int cost = Buffs().GetUpgradeCost(c.area, c.buff);
    EXPECT_EQ(world.Text(c.form, "T1GoldLabel"), game::MapUnLockUiBev::FormatMoney(cost));
    // Adding the exact price makes the purchase affordable whatever the earlier panels left over.
    // The balance is read again after this, so the difference below is the price alone.
    world.GiveGold(cost);
    world.RunFrames(1);
    const int gold = world.Gold();
    ASSERT_TRUE(world.Click(c.form, "T1Gold"));
    // No frame runs between the click and these two checks, so gold and level must change within
    // the click itself.
    EXPECT_EQ(world.Gold(), gold - cost);
    EXPECT_EQ(Buffs().GetCurrActiveBuffLevel(c.area, c.buff), level + 1);
    world.RunFrames(1);
    // The points count from 0, so buying up from level 0 fills T1Point0 and buying up from level 1
    // fills T1Point1.
    EXPECT_EQ(world.Widget(c.form, "T1Point" + std::to_string(level))["fill"], 1.0);
    // Closed before the next round, so the next panel is pressed without this one still open.
    world.app().Services().ui->CloseUIForm(
        world.app().Services().ui->GetUIForm(std::string("Assets/Res/UI/") + c.form));
  }
}

TEST(ShippedForms, UpgradeWithGoldShortIsDisabledAndLastLevelShowsMax) {
  FormsWorld world;
  const int area = 0;
  const auto buff = ConfigPB::BuffEffectVending;
  // Spends whatever the fresh save holds, which leaves exactly 0 and makes any price too high.
  game::PlayerDataMgr::Instance()->NormalDataMgr().CostGold(world.Gold());
  ASSERT_TRUE(world.Open("VendingUpgrade", area));
  EXPECT_EQ(world.Widget("VendingUpgrade", "T1Gold")["interactable"], false);
  // Click succeeds because the disabled button is still on screen. The unchanged level is what
  // shows that the press did nothing.
  ASSERT_TRUE(world.Click("VendingUpgrade", "T1Gold"));
  EXPECT_EQ(Buffs().GetCurrActiveBuffLevel(area, buff), 0) << "nothing bought";

  world.GiveGold(1000000);
  // Buys until the gold button disappears at the last level. The limit of ten rounds ends the loop
  // even if the button never goes.
  for (int i = 0; i < 10 && world.Widget("VendingUpgrade", "T1Gold").is_object(); ++i) {
    ASSERT_TRUE(world.Click("VendingUpgrade", "T1Gold"));
    world.RunFrames(1);
  }
  // Levels start at 0, so the highest one that can be reached is one below the number
  // GetBuffMaxLevel returns.
  EXPECT_EQ(Buffs().GetCurrActiveBuffLevel(area, buff), Buffs().GetBuffMaxLevel(area, buff) - 1);
  EXPECT_EQ(world.Text("VendingUpgrade", "T1Max"), "MAX");
  EXPECT_TRUE(world.Widget("VendingUpgrade", "T1Free").is_null()) << "no free upgrade past the end";
}

TEST(ShippedForms, FreeUpgradeAfterARewardedAd) {
  FormsWorld world;
  ASSERT_TRUE(world.Open("VendingUpgrade", 0));
  // Taken before the press so that the check at the end catches any gold charged or given along
  // the way.
  const int gold = world.Gold();
  ASSERT_TRUE(world.Click("VendingUpgrade", "T1Free"));
  // The level rises after the ad has run, not in the click, so frames are run until it does, for
  // at most ten seconds.
  EXPECT_TRUE(world.RunUntil(
      [] { return Buffs().GetCurrActiveBuffLevel(0, ConfigPB::BuffEffectVending) == 1; }, 10.0));
  EXPECT_EQ(world.Gold(), gold) << "free";
}

// Each switch is in the settings store the moment it flips, before any save.
TEST(ShippedForms, SettingStoredAtOnce) {
  struct Case {
    const char* toggle;
    const char* key;
  };
  FormsWorld world;
  ASSERT_TRUE(world.Open("UISettings"));
  engine::SettingStore& settings = game::GameEntry::Setting();
  for (const Case c : {Case{"Music", "IsEnableMusic"}, Case{"Sound", "IsEnableSound"},
                       Case{"Vibration", "IsEnableShake"}, Case{"Joystick", "IsShowJoyStick"}}) {
    SCOPED_TRACE(c.toggle);
    // The starting state is read from the toggle instead of being assumed, so the test holds for
    // any default setting.
    const bool before = world.Widget("UISettings", c.toggle)["isOn"].get<bool>();
    ASSERT_TRUE(world.Click("UISettings", c.toggle));
    // The old value is passed as the fallback. If the switch had not been stored, the lookup would
    // return it and the check would fail.
    EXPECT_EQ(settings.GetBool(c.key, before), !before);
    EXPECT_EQ(world.Widget("UISettings", c.toggle)["isOn"], !before);
  }
}

TEST(ShippedForms, RestPlaceLockedAfterARewardedAd) {
  FormsWorld world;
  game::PosUnlockDataMgr& unlock = game::PlayerDataMgr::Instance()->PosUnlockDataMgr();
  // The count is compared with this value, because offers made before this point may already be in
  // it.
  const int asked = unlock.GetLockRestAskCount(0);
  ASSERT_TRUE(world.Open("event_lock_play", 0));
  EXPECT_EQ(unlock.GetLockRestAskCount(0), asked + 1) << "the offer counts as asked";
  // Opening the offer must not lock the place by itself; that comes after the button and the ad.
  EXPECT_FALSE(unlock.RestIsLock(0));
  ASSERT_TRUE(world.Click("event_lock_play", "WakeUp"));
  EXPECT_TRUE(world.RunUntil([&] { return unlock.RestIsLock(0); }, 10.0));
  EXPECT_TRUE(world.RunUntil([&] { return !world.IsOpen("event_lock_play"); }, 2.0));
}

TEST(ShippedForms, ToastGoneAfterItsDuration) {
  FormsWorld world;
  ASSERT_TRUE(game::UIExtension::ShowMsg(*world.app().Services().ui, "Saved", 1.0f));
  world.RunFrames(3);
  EXPECT_EQ(world.Text("show_msg", "Message"), "Saved");
  // Three frames and 0.8 s make about 0.85 s, inside the toast's one second. The 0.5 s further
  // down brings it to about 1.35 s, safely past it.
  world.RunSeconds(0.8);
  EXPECT_TRUE(world.IsOpen("show_msg")) << "still within its second";
  world.RunSeconds(0.5);
  EXPECT_FALSE(world.IsOpen("show_msg"));
}

// The offer's purchase: the order is at the local service, paid, and the player owns no-ads.
TEST(ShippedForms, NoAdsPurchaseRecordedAtTheService) {
  FormsWorld world;
  ASSERT_TRUE(world.Open("ask_buy_noads"));
  ASSERT_TRUE(world.Click("ask_buy_noads", "Buy"));
  game::NormalDataMgr& normal = game::PlayerDataMgr::Instance()->NormalDataMgr();
  // Both conditions are needed: ownership alone could hold while the purchase is still busy, and
  // the order is read from the database right after. The service answers in real time, so
  // simulated seconds would not be a reliable bound.
  ASSERT_TRUE(
      world.RunUntilAnswered([&] { return normal.IsNoAds() && !game::NoAdsPurchase::IsBuying(); }));
  EXPECT_TRUE(world.RunUntil([&] { return !world.IsOpen("ask_buy_noads"); }, 2.0));
  world.RunFrames(2);
  EXPECT_TRUE(world.Widget("UIMain", "NoAds").is_null()) << "the HUD button goes";

  sqlite3* db = nullptr;
  // Opened read-only, so the test can look at the service's database but not change it.
  ASSERT_EQ(sqlite3_open_v2(world.serviceDb().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT product_id, price, pay_status, order_status FROM orders "
                               "WHERE order_id = ?",
                               -1, &q, nullptr),
            SQLITE_OK);
  // Parameters count from 1, while the result columns below count from 0. SQLITE_TRANSIENT makes
  // SQLite take its own copy of the id, so the string need not outlive this call.
  sqlite3_bind_text(q, 1, game::NoAdsPurchase::LastOrderId().c_str(), -1, SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))),
            game::NoAdsPurchase::kProductId);
  // The price is compared as text, so the exact digits matter and no rounding comes into play.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 1))), "2.99");
  EXPECT_EQ(sqlite3_column_int(q, 2), game::NoAdsPurchase::kPayStatusPaid);
  EXPECT_EQ(sqlite3_column_int(q, 3), game::NoAdsPurchase::kOrderStatusDone);
  sqlite3_finalize(q);
  sqlite3_close(db);
}

// The page visit is reported for an open only: a second open of a single form reports none.
TEST(ShippedForms, SecondOpenOfASingleFormOpensNothingAndReportsNoVisit) {
  FormsWorld world;
  engine::UIManager& ui = *world.app().Services().ui;
  const int visits = world.CountLogLines("sensor PageVisit UISettings");
  // The first call starts the load. The second comes before any frame has run and meets the form
  // still loading, and the third comes after two frames, when it is open. Both must be refused,
  // leaving one visit in the log.
  EXPECT_TRUE(game::UIExtension::OpenUIForm(ui, "UISettings"));
  EXPECT_FALSE(game::UIExtension::OpenUIForm(ui, "UISettings")) << "still loading";
  world.RunFrames(2);
  EXPECT_FALSE(game::UIExtension::OpenUIForm(ui, "UISettings")) << "open";
  EXPECT_EQ(world.CountLogLines("sensor PageVisit UISettings"), visits + 1);
  // The toast may stack.
  EXPECT_TRUE(game::UIExtension::ShowMsg(ui, "a", 1.0f));
  // Both calls succeed without a frame between them, unlike the second open of the settings form
  // above.
  EXPECT_TRUE(game::UIExtension::ShowMsg(ui, "b", 1.0f));
}

TEST(ShippedForms, UnknownNameOpensNothing) {
  FormsWorld world;
  const int errors = world.CountLogLines("缺少uiFormCfg配置");
  const int visits = world.CountLogLines("sensor PageVisit");
  // The name differs from UIMain by its case alone, so this shows that names are matched exactly.
  EXPECT_FALSE(game::UIExtension::OpenUIForm(*world.app().Services().ui, "uimain"));
  // The refusal must leave one line in the log about the missing form entry, and no visit.
  EXPECT_EQ(world.CountLogLines("缺少uiFormCfg配置"), errors + 1);
  EXPECT_EQ(world.CountLogLines("sensor PageVisit"), visits);
}

// The HUD's stick walks the character through the play manager: press in the stick's area,
// drag to the right, and the character moves right until the finger lifts.
TEST(ShippedForms, MainFormStickMovesTheCharacter) {
  FormsWorld world;
  game::PlayerEntityLogic* player = game::GamePlayMgr::Instance()->GetPlayerEntityLogic();
  ASSERT_NE(player, nullptr);
  const float startX = player->transform()->position().x;
  engine::UIInput::PointerDown({540.0f, 500.0f});
  // The finger moves 160 to the right at the same height and stays down, so the stick stays pushed
  // while the frames run.
  engine::UIInput::PointerMove({700.0f, 500.0f});
  world.RunSeconds(0.5);
  EXPECT_TRUE(player->IsMoving());
  // The margin of 0.5 asks for real walking, not a slight drift.
  EXPECT_GT(player->transform()->position().x, startX + 0.5f);
  engine::UIInput::PointerUp({700.0f, 500.0f});
  // Gives the release two frames to reach the character before it is checked.
  world.RunFrames(2);
  EXPECT_FALSE(player->IsMoving());
}

// Static texts follow the language at once: the settings title in each shipped language.
TEST(ShippedForms, StaticTextsFollowTheLanguage) {
  struct Case {
    engine::Language language;
    const char* title;
  };
  FormsWorld world;
  ASSERT_TRUE(world.Open("UISettings"));
  // The form stays open throughout, so each title must change in place. English comes last, which
  // makes it a switch from Spanish and not just the state the form opened in.
  for (const Case c :
       {Case{engine::Language::French, "Paramètres"},
        Case{engine::Language::German, "Einstellungen"}, Case{engine::Language::Spanish, "Ajustes"},
        Case{engine::Language::English, "Settings"}}) {
    engine::Localization::SetCurrLanguage(c.language);
    world.RunFrames(1);
    EXPECT_EQ(world.Text("UISettings", "Title"), c.title);
  }
}
