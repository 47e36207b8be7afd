// The first session as a new player plays it, in the window, without reading anything: the
// splash gives way to the workshop; the tutorial's arrows lead from the goods to the desk, the
// money and the first unlock point, walked with a drag on the joystick pad; the gold on the HUD
// counts up; the unlock shows its burst and asks for its chime; the settings open from the HUD
// and from Escape and switch at once; ads cover the window until closed; a restart resumes.
#include <gmock/gmock.h>
#include <sqlite3.h>

#include <cctype>
#include <set>

#include "PlayWindow.h"
#include "apps/window/AdOverlay.h"
#include "apps/window/PurchaseOverlay.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/framework/Localization.h"
#include "engine/framework/SoundManager.h"
#include "engine/host/DesktopHost.h"
#include "engine/render/Camera.h"
#include "game/ads/InterstitialAdMgr.h"
#include "game/backend/Globe.h"
#include "game/device/Native.h"
#include "game/device/SoundExtension.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/map/UnlockEffectLogic.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/ui/NoAdsPurchase.h"

namespace playtest {
namespace {

using Kind = game::AutopilotStation::Kind;

constexpr int kFirstUnlockPos = 3;  // the tutorial's unlock point
constexpr int kAdUnlockPos = 8;     // the first point paid with a rewarded ad
constexpr const char* kUnlockChime = "Assets/artres/Sound/area_unlock.wav";

// The device database's settings row, as the next start reads it.
std::string StoredSetting(const fs::path& db, const std::string& key) {
  std::string value;
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT value FROM settings WHERE key = ?", -1, &stmt,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW)
        if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
          value = text;
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(handle);
  return value;
}

// Where a world point shows, as fractions of the view; z is the distance in front.
Vector3 InView(const Vector3& world) {
  return engine::Camera::main()->WorldToViewportPoint(world);
}
bool Visible(const Vector3& world) {
  const Vector3 v = InView(world);
  return v.z > 0.0f && v.x > 0.05f && v.x < 0.95f && v.y > 0.05f && v.y < 0.95f;
}

// Tutorial tips on screen now.
int TipsShown() {
  std::vector<engine::UIFormLogic*> forms;
  engine::Application::Instance()->Services().ui->GetAllLoadedUIForms(forms);
  int n = 0;
  for (engine::UIFormLogic* f : forms)
    n += f->gameObject()->activeInHierarchy() && f->UIFormAssetName() == "Assets/Res/UI/guide_tip";
  return n;
}

// The forms on screen, by asset name, for failure messages.
std::string OpenForms() {
  std::vector<engine::UIFormLogic*> forms;
  engine::Application::Instance()->Services().ui->GetAllLoadedUIForms(forms);
  std::string names;
  for (engine::UIFormLogic* f : forms)
    if (f->gameObject()->activeInHierarchy()) names += f->UIFormAssetName() + " ";
  return names;
}

game::NormalDataMgr& Normal() {
  return game::PlayerDataMgr::Instance()->NormalDataMgr();
}

// The gold label of the HUD as a number (the first session stays below the "k" format).
int HudGold() {
  engine::UIFormLogic* main = engine::Application::Instance()->Services().ui->GetUIForm(kMainForm);
  if (!main) return -1;
  for (engine::Text* t : main->gameObject()->GetComponentsInChildren<engine::Text>(true))
    if (t->gameObject()->name() == "Gold") {
      const std::string& s = t->text();
      if (s.empty() ||
          !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); }))
        return -1;
      return std::stoi(s);
    }
  return -1;
}

template <typename T>
std::vector<T*> AllInScenes() {
  std::vector<T*> found;
  engine::SceneManager& scenes = *engine::Application::Instance()->Services().scene;
  scenes.PersistentScene().FindObjectsOfType(found);
  if (engine::Scene* active = scenes.GetActiveScene();
      active && active != &scenes.PersistentScene()) {
    std::vector<T*> more;
    active->FindObjectsOfType(more);
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

class FirstSessionTest : public PlayWindowTest {
 protected:
  // With STACKWORKS_PLAYTEST_SHOTS naming a folder, each step's screen is kept there as a PNG
  // (the README's pictures of the first session are made so).
  void Shot(const std::string& name) {
    const char* folder = std::getenv("STACKWORKS_PLAYTEST_SHOTS");
    if (!folder || !*folder) return;
    fs::create_directories(folder);
    game->window().SavePng(fs::path(folder) / (name + ".png"));
  }

  // Every sound the game asks the sound manager for, played or refused.
  void ListenForSounds() {
    engine::SoundManager* sounds = engine::SoundManager::Instance();
    ASSERT_NE(sounds, nullptr);
    sounds->SetPlaySoundCallbacks(
        {[this](int, const std::string& asset, void*) { soundsAsked.push_back(asset); },
         [this](int, const std::string& asset, engine::PlaySoundErrorCode, const std::string&,
                void*) { soundsAsked.push_back(asset); }});
  }

  // Frames with the walker's hands on the pad until `done` holds; false after `limit`.
  bool PlayUntil(Walker& walker, const std::function<bool()>& done, int limit,
                 const std::function<void()>& eachFrame = {}) {
    for (int i = 0; i < limit; ++i) {
      walker.Step(kDt);
      game->Frame(kDt);
      if (eachFrame) eachFrame();
      if (done()) {
        walker.LetGo();
        game->Frame(kDt);
        return true;
      }
    }
    walker.LetGo();
    return false;
  }

  Walker MakeWalker() {
    return Walker([this](Uint32 type, const Vector2& at) { PushMouse(type, at); });
  }

  std::vector<std::string> soundsAsked;
};

// Steps 1 to 3 and 6: from a fresh save to the first unlock by following the arrows, then a
// restart that brings back the gold and the stations.
TEST_F(FirstSessionTest, ANewPlayerFollowsTheArrowsToTheFirstUnlockAndARestartKeepsIt) {
  Open(false);
  ASSERT_TRUE(RunUntil([] { return SplashUp(); }, 120)) << "no splash at the start";
  ASSERT_TRUE(RunUntil([] { return Player() != nullptr && MainForm() != nullptr; }, 1800))
      << game->launcher().StartupError();
  ASSERT_TRUE(RunUntil([] { return !SplashUp(); }, 120)) << "the splash stays";
  ListenForSounds();
  Shot("01-workshop");
  game::PosUnlockDataMgr& unlock = game::MapEntityMgr::Instance()->PosUnlock();
  ASSERT_FALSE(unlock.PosIsUnlock(kFirstUnlockPos)) << "not a fresh save";

  // 1. The player, a goods machine and a desk are in view.
  EXPECT_TRUE(Visible(PlayerPosition())) << "the player is off screen";
  Walker walker = MakeWalker();
  walker.Step(kDt);
  bool machineInView = false, deskInView = false;
  for (const game::AutopilotStation& s : walker.World().stations) {
    machineInView |= s.kind == Kind::Machine && Visible(s.spot);
    deskInView |= s.kind == Kind::ItemReceiver && Visible(s.spot);
  }
  EXPECT_TRUE(machineInView) << "no goods machine in view";
  EXPECT_TRUE(deskInView) << "no desk in view";

  // 2. The arrows lead the way; 3. the gold on the HUD counts up as the money is picked up.
  std::set<int> arrowsSeen;
  int arrowsOffScreen = 0, mostCarried = 0, hudRises = 0, lastHud = HudGold();
  // Frames in a row with two tips over each other (a closing one fades out briefly).
  int tipsOverlapping = 0, longestOverlap = 0;
  const int goldAtStart = Normal().GetGold();
  int mostGold = goldAtStart;
  auto watch = [&] {
    const game::AutopilotWorld& world = walker.World();
    for (const game::AutopilotStation& s : world.stations) {
      if (s.kind != Kind::GuideArrow) continue;
      if (!arrowsSeen.insert(s.id).second) continue;
      if (!Visible(s.spot)) ++arrowsOffScreen;
      Shot("02-arrow-" + std::to_string(arrowsSeen.size()));
    }
    if (world.carriedNormal > mostCarried && world.carriedNormal == 5) Shot("03-carrying");
    tipsOverlapping = TipsShown() > 1 ? tipsOverlapping + 1 : 0;
    longestOverlap = std::max(longestOverlap, tipsOverlapping);
    mostCarried = std::max(mostCarried, world.carriedNormal);
    mostGold = std::max(mostGold, Normal().GetGold());
    const int hud = HudGold();
    if (hud > lastHud && lastHud >= 0 && ++hudRises == 4) Shot("03-gold-counting");
    lastHud = hud;
  };
  ASSERT_TRUE(PlayUntil(
      walker, [&] { return unlock.PosIsUnlock(kFirstUnlockPos); }, 60 * 240, watch))
      << "no unlock after four minutes; carried at most " << mostCarried << ", gold at most "
      << mostGold << ", arrows seen " << arrowsSeen.size() << ", doing "
      << game::AutopilotActionName(walker.Goal().action);
  EXPECT_GE(arrowsSeen.size(), 4u) << "machine, desk, money and unlock point each get an arrow";
  EXPECT_EQ(arrowsOffScreen, 0) << "an arrow showed off screen";
  EXPECT_LT(longestOverlap, 40) << "two tips showed over each other";
  EXPECT_GE(mostCarried, 5) << "the tutorial asks for five goods";
  EXPECT_GT(mostGold, goldAtStart);
  EXPECT_GT(hudRises, 3) << "the HUD's gold did not count up";

  RunFrames(6);
  Shot("03-unlock");
  // The unlock's burst plays where the point was, seen, with its chime; the new station stands.
  const std::vector<game::UnlockEffectLogic*> effects = AllInScenes<game::UnlockEffectLogic>();
  ASSERT_FALSE(effects.empty()) << "no unlock effect";
  EXPECT_GT(game->burstsDrawn(), 0) << "the burst is not drawn";
  const std::vector<uint8_t> bursting = game->window().ReadPixels();
  for (auto* system : effects[0]->gameObject()->GetComponentsInChildren<engine::ParticleSystem>())
    system->Stop();
  game->Frame(kDt);
  const Vector3 burstAt =
      engine::Camera::main()->WorldToScreenPoint(effects[0]->transform()->position());
  EXPECT_GT(Differing(bursting, game->window().ReadPixels(),
                      {{burstAt.x - 60.0f, burstAt.y - 60.0f}, {120.0f, 120.0f}}),
            150)
      << "nothing of the burst on screen";
  EXPECT_THAT(soundsAsked, ::testing::Contains(kUnlockChime));
  RunFrames(120);
  ASSERT_NE(game::MapEntityMgr::Instance()->GetMapPosEntityLogic(kFirstUnlockPos), nullptr)
      << "the unlocked station is not shown";
  EXPECT_TRUE(game::PlayerDataMgr::Instance()->GuideDataMgr().IsFinishGuide(Msg::NewBie));

  // 6. Closing the window and starting again: the same gold and stations.
  const int gold = Normal().GetGold();
  std::vector<int> stations = unlock.GetUnLockPos();
  std::sort(stations.begin(), stations.end());
  SDL_Event close{};
  close.type = SDL_QUIT;
  SDL_PushEvent(&close);
  game->Frame(kDt);
  EXPECT_FALSE(game->Running());
  game.reset();
  Start(false);
  EXPECT_EQ(Normal().GetGold(), gold);
  std::vector<int> again = game::MapEntityMgr::Instance()->PosUnlock().GetUnLockPos();
  std::sort(again.begin(), again.end());
  EXPECT_EQ(again, stations);
  RunFrames(30);
  Shot("06-resumed");
  EXPECT_NE(game::MapEntityMgr::Instance()->GetMapPosEntityLogic(kFirstUnlockPos), nullptr);
  // The save keeps no place for the character: it starts again in the walkway, in view.
  EXPECT_TRUE(Visible(PlayerPosition()));
}

// Step 4: the settings open from the HUD's button and from Escape; music, sound and vibration
// switch at once and are stored; a language change rewrites the texts on screen.
TEST_F(FirstSessionTest, SettingsOpenFromTheHudAndEscapeSwitchAtOnceAndFollowTheLanguage) {
  Start(true);
  RunFrames(5);
  ASSERT_EQ(game::SoundExtension::playingMusicId(), std::optional<int>(101))
      << "no music in the workshop";
  Click(ScreenRectOf(kMainForm, "Settings").center());
  ASSERT_TRUE(RunUntil([] { return Ui().GetUIForm(kSettingsForm) != nullptr; }, 30))
      << "the HUD's settings button opened nothing";
  RunFrames(20);
  Shot("04-settings");

  const fs::path db = data.path() / "device.db";
  engine::DesktopHost& host = game->app().Desktop();
  struct Switch {
    const char* toggle;
    std::string_view key;
    std::function<bool()> works;  // what the switch turns on or off, as the game now does it
  };
  const Switch switches[] = {
      {"Music", game::NormalDataMgr::kIsEnableMusicKey,
       [] { return game::SoundExtension::playingMusicId().has_value(); }},
      {"Sound", game::NormalDataMgr::kIsEnableSoundKey,
       [] { return game::SoundExtension::PlaySound(103).has_value(); }},
      {"Vibration", game::NormalDataMgr::kIsEnableShakeKey,
       [&host] {
         host.TakeVibrations();
         game::Native::Vibrate(16);
         return host.TakeVibrations() > 0;
       }},
  };
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.toggle);
    EXPECT_TRUE(s.works()) << "off before the switch";
    for (const bool on : {false, true}) {
      Click(ScreenRectOf(kSettingsForm, s.toggle).center());
      EXPECT_EQ(s.works(), on) << "not at once";
      EXPECT_EQ(StoredSetting(db, std::string(s.key)), on ? "true" : "false") << "not stored";
    }
  }

  // The form's labels and what they draw follow a language change.
  const std::string english = TextOf(kSettingsForm, "MusicLabel");
  const engine::Rect label = ScreenRectOf(kSettingsForm, "MusicLabel");
  game->Frame(kDt);
  const std::vector<uint8_t> before = game->window().ReadPixels();
  engine::Localization::SetCurrLanguage(engine::Language::German);
  RunFrames(2);
  Shot("04-settings-german");
  EXPECT_NE(TextOf(kSettingsForm, "MusicLabel"), english);
  EXPECT_GT(Differing(before, game->window().ReadPixels(), label), 30) << "the screen kept it";
  engine::Localization::SetCurrLanguage(engine::Language::English);
  RunFrames(2);
  EXPECT_EQ(TextOf(kSettingsForm, "MusicLabel"), english);

  // Escape closes the form and opens it again.
  TapKey(SDL_SCANCODE_ESCAPE);
  RunFrames(2);
  EXPECT_EQ(Ui().GetUIForm(kSettingsForm), nullptr) << "Escape left the settings open";
  TapKey(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(RunUntil([] { return Ui().GetUIForm(kSettingsForm) != nullptr; }, 30))
      << "Escape did not open the settings";
}

// The HUD's buttons keep their captions inside in every language the game ships, however
// long the translation ("Einstellungen", "Keine Werbung"), readable and over nothing else.
TEST_F(FirstSessionTest, TheHudsCaptionsStayInsideTheirButtonsInEveryLanguage) {
  Start(true);
  RunFrames(5);
  for (const engine::Language language :
       {engine::Language::English, engine::Language::French, engine::Language::German,
        engine::Language::Spanish}) {
    engine::Localization::SetCurrLanguage(language);
    for (const char* button : {"Settings", "Map", "NoAds"}) {
      const std::string labelName = std::string(button) + "Label";
      SCOPED_TRACE(std::string(engine::Localization::LanguageName(language)) + " " + button);
      engine::GameObject* label = InForm(kMainForm, labelName.c_str());
      ASSERT_NE(label, nullptr);
      RunFrames(2);
      const std::vector<uint8_t> with = game->window().ReadPixels();
      label->SetActive(false);
      game->Frame(kDt);
      const std::vector<uint8_t> without = game->window().ReadPixels();
      label->SetActive(true);
      const engine::Rect r = ScreenRectOf(kMainForm, button);
      const engine::Rect left{{r.min.x - 14.0f, r.min.y}, {12.0f, r.size.y}};
      const engine::Rect right{{r.max().x + 2.0f, r.min.y}, {12.0f, r.size.y}};
      EXPECT_GT(Differing(with, without, r), 20) << "no caption";
      EXPECT_EQ(Differing(with, without, left) + Differing(with, without, right), 0)
          << "the caption runs out of its button";
    }
  }
  engine::Localization::SetCurrLanguage(engine::Language::English);
}

// Step 5: an interstitial, when the play time is due one, covers the window and closes only
// after its countdown, and the first close offers no-ads (its Buy asks the store's dialog); a
// rewarded ad on an ad unlock point opens the station it promised once watched.
TEST_F(FirstSessionTest, AdsCoverTheWindowUntilClosedAndTheRewardedOnePaysItsPromise) {
  Start(true);
  RunFrames(5);
  engine::DesktopHost& host = game->app().Desktop();
  float x = 0, y = 0, size = 0;
  apps::AdOverlay::CloseButtonRect(kWidth, kHeight, x, y, size);
  const Vector2 closeAt(x + size * 0.5f, static_cast<float>(kHeight) - (y + size * 0.5f));
  const engine::Rect middle{{0.0f, kHeight * 0.3f}, {static_cast<float>(kWidth), kHeight * 0.4f}};

  // Play time up to just before the interstitial is due (the game's pacing does the rest).
  game::InterstitialAdMgr& pacing = *game::InterstitialAdMgr::Instance;
  pacing.totalSeconds_toPlayAd = static_cast<float>(game::Globe::AdOut_Interval_Curr) - 1.0f;
  game->Frame(kDt);
  const std::vector<uint8_t> plain = game->window().ReadPixels();
  ASSERT_TRUE(RunUntil([&host] { return host.CurrentAd().has_value(); }, 60 * 10))
      << "the interstitial never showed";
  ASSERT_FALSE(host.CurrentAd()->rewarded);
  game->Frame(kDt);
  Shot("05-interstitial");
  EXPECT_GT(Differing(plain, game->window().ReadPixels(), middle), kWidth * kHeight * 0.3f)
      << "the interstitial does not cover the window";
  Click(closeAt);
  EXPECT_TRUE(host.CurrentAd()) << "closed during its countdown";
  ASSERT_TRUE(RunUntil([&host] { return host.CurrentAd()->secondsLeft == 0.0; }, 60 * 40));
  Click(closeAt);
  RunFrames(2);
  EXPECT_FALSE(host.CurrentAd());

  // The first close offers no-ads; its Buy asks the store's confirm dialog, Cancel buys nothing.
  const char* offer = "Assets/Res/UI/ask_buy_noads";
  ASSERT_TRUE(RunUntil([&] { return Ui().GetUIForm(offer) != nullptr; }, 60))
      << "no no-ads offer after the first interstitial";
  RunFrames(20);
  Click(ScreenRectOf(offer, "Buy").center());
  ASSERT_TRUE(RunUntil([] { return game::NoAdsPurchase::AwaitingConfirm(); }, 30));
  RunFrames(2);
  Shot("05-noads-confirm");
  const apps::PurchaseOverlay::Rect cancel = apps::PurchaseOverlay::CancelButton(kWidth, kHeight);
  Click(Vector2(cancel.x + 0.5f * cancel.w, kHeight - (cancel.y + 0.5f * cancel.h)));
  EXPECT_FALSE(game::NoAdsPurchase::AwaitingConfirm());
  EXPECT_FALSE(Normal().IsNoAds());
  Click(ScreenRectOf(offer, "NoThanks").center());
  EXPECT_TRUE(RunUntil([&] { return Ui().GetUIForm(offer) == nullptr; }, 60))
      << "\"No, thanks\" left the offer open: " << OpenForms();

  // The game up to the first ad point: the stations before it are open.
  game::MapEntityMgr& map = *game::MapEntityMgr::Instance();
  for (int pos = kFirstUnlockPos; pos < kAdUnlockPos; ++pos) {
    map.PosUnlock().UnlockPos(pos);
    map.UnLockPos(pos);
  }
  RunFrames(30);
  game::MapUnLockUiBev* point = nullptr;
  for (game::MapUnLockUiBev* p : AllInScenes<game::MapUnLockUiBev>())
    if (p->targetPosId == kAdUnlockPos && p->gameObject()->activeInHierarchy()) point = p;
  ASSERT_NE(point, nullptr) << "the ad point does not show";
  ASSERT_TRUE(point->bIsADUnlock);
  const Vector3 spot = point->transform()->position();

  // Walked onto with the keys (the arrows towards it), then stood on until the ad shows.
  for (int i = 0; i < 60 * 20 && !host.CurrentAd(); ++i) {
    const Vector3 to = spot - PlayerPosition();
    const bool far = glm::length(Vector2(to.x, to.z)) > 0.3f;
    PushKey(SDL_SCANCODE_RIGHT, far && to.x > 0.2f);
    PushKey(SDL_SCANCODE_LEFT, far && to.x < -0.2f);
    PushKey(SDL_SCANCODE_UP, far && to.z > 0.2f);
    PushKey(SDL_SCANCODE_DOWN, far && to.z < -0.2f);
    game->Frame(kDt);
  }
  for (SDL_Scancode key :
       {SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN})
    PushKey(key, false);
  ASSERT_TRUE(host.CurrentAd()) << "standing on the ad point played no ad";
  EXPECT_TRUE(host.CurrentAd()->rewarded);
  Shot("05-rewarded");
  ASSERT_TRUE(RunUntil([&host] { return host.CurrentAd()->secondsLeft == 0.0; }, 60 * 40));
  EXPECT_FALSE(map.PosUnlock().PosIsUnlock(kAdUnlockPos)) << "paid before the ad was closed";
  Click(closeAt);
  RunFrames(30);
  EXPECT_FALSE(host.CurrentAd());
  EXPECT_TRUE(map.PosUnlock().PosIsUnlock(kAdUnlockPos)) << "the ad's station stays locked";
  EXPECT_NE(map.GetMapPosEntityLogic(kAdUnlockPos), nullptr);
  RunFrames(60);
  Shot("05-rewarded-station");
}

}  // namespace
}  // namespace playtest
