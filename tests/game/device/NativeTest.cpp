// The host bridge: named calls, the vibration switch and the shared 0.1-second vibration gate.

#include "game/device/Native.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DeviceWorld.h"
#include "engine/app/EngineServices.h"
#include "engine/core/Time.h"
#include "game/device/SoundExtension.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace {

using devicetest::DeviceWorld;
using game::Native;
using ::testing::ElementsAre;

constexpr float kInterval = 0.1f;
constexpr float kShake = 0.016f;

class NativeTest : public ::testing::Test {
 protected:
  // Player data has to be up before a test body runs, because a vibration reaches the host only
  // while it exists.
  NativeTest() { world.StartPlayerData(); }

  // Adds up how often the money clip was started over the 16 channels, skipping channels without a
  // state. It counts starts, not sounds now playing, so a caller compares it with an earlier
  // total.
  int MoneySoundsStarted() const {
    int started = 0;
    for (int channel = 0; channel < 16; ++channel) {
      const auto* state = world.audio.Channel(channel);
      if (state && state->assetName == "Assets/Sound/money.wav") started += state->playCount;
    }
    return started;
  }

  DeviceWorld world;
};

TEST_F(NativeTest, VibrateNeedsThePlayerDataAndTheShakeSwitch) {
  Native::Vibrate(30);
  ASSERT_EQ(world.VibrateCalls(), 1);
  EXPECT_THAT(world.host.Calls().back().args, ElementsAre("30"));

  world.StartPlayerData().NormalDataMgr().IsEnableShake(false);
  Native::Vibrate(30);
  EXPECT_EQ(world.VibrateCalls(), 1) << "switched off";

  // The switch set to off above is wiped along with the settings, so it cannot be what stops the
  // next vibration; only the stopped player data is left as a reason.
  world.settings.RemoveAllSettings();
  world.StopPlayerData();
  Native::Vibrate(30);
  EXPECT_EQ(world.VibrateCalls(), 1) << "no player data";
}

// A rate-limited request `after` seconds of real time after the previous one in the list.
struct Request {
  // A gap, not a point in time: gaps of 0, 0.05 and 0.07 put the third request at 0.12 s.
  float after;
  bool withSound;
  bool passes;
};

struct GateCase {
  const char* name;
  std::vector<Request> requests;
};

TEST_F(NativeTest, RateLimitedRequestsShareOneGateOnRealTime) {
  // In the fourth case the requests fall at 0, 0.05, 0.12 and 0.17 s. The one at 0.05 is refused,
  // so the one at 0.12 is measured from 0 and passes; had the refusal moved the gate, the gap
  // would be 0.07 and it would fail. The last is 0.05 after a pass and is refused.
  const GateCase cases[] = {
      {"the first request passes at once, even at start-up", {{0.0f, false, true}}},
      {"two requests 0.05 s apart: only the first", {{0.0f, false, true}, {0.05f, false, false}}},
      {"a sound request 0.05 s after a vibration is refused too",
       {{0.0f, false, true}, {0.05f, true, false}}},
      {"refused requests do not move the gate",
       {{0.0f, true, true}, {0.05f, true, false}, {0.07f, true, true}, {0.05f, false, false}}},
      {"requests further apart than the interval all pass",
       {{0.0f, false, true}, {0.15f, true, true}, {0.2f, false, true}}},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock and the gate start over together for each case; a pass time kept from the case
    // before would be compared with a clock that has gone back to the start.
    engine::Time::Reset(false);
    Native::ResetVibrationGate();
    world.host.ClearCalls();
    world.sounds.StopAllLoadedSounds();
    world.Frame(0.0f);
    int vibrations = 0;
    // The count starts from what the channels report now, not from 0, so money sounds started by
    // earlier cases do not matter.
    int sounds = MoneySoundsStarted();
    for (const Request& r : c.requests) {
      if (r.after > 0.0f) world.Frame(r.after);
      if (r.withSound) {
        Native::Vibrate_PlaySound_interval(devicetest::kMoney, kInterval, kShake);
      } else {
        Native::Vibrate_interval(kInterval, kShake);
      }
      world.Frame(0.0f);  // lets a started sound's clip arrive
      // The flags add as 0 or 1: a pass always raises the vibrations, raises the sounds only if it
      // asked for one, and a refusal raises neither.
      vibrations += r.passes;
      sounds += r.passes && r.withSound;
      EXPECT_EQ(world.VibrateCalls(), vibrations) << "request after " << r.after;
      EXPECT_EQ(MoneySoundsStarted(), sounds) << "request after " << r.after;
    }
    // Guards the back() below, which must not be called on an empty list.
    ASSERT_GT(world.VibrateCalls(), 0);
    EXPECT_THAT(world.host.Calls().back().args, ElementsAre("16")) << "0.016 s is 16 ms";
  }
}

TEST_F(NativeTest, TheGateCountsWhileVibrationIsSwitchedOff) {
  world.StartPlayerData().NormalDataMgr().IsEnableShake(false);
  // Puts the clock at 1.0 s, so the requests come at 1.0 and 1.05 s.
  world.Frame(1.0f);
  Native::Vibrate_PlaySound_interval(devicetest::kMoney, kInterval, kShake);
  world.Frame(0.05f);
  Native::Vibrate_PlaySound_interval(devicetest::kMoney, kInterval, kShake);
  world.Frame(0.0f);
  EXPECT_EQ(world.VibrateCalls(), 0);
  EXPECT_EQ(MoneySoundsStarted(), 1) << "the sound is rate-limited with the vibration";
  // The gate holds the time of the last request that passed, so the refused one at 1.05 leaves it
  // at 1.0.
  EXPECT_FLOAT_EQ(*Native::playTime_Last(), 1.0f);
}

TEST_F(NativeTest, NamedCallsReachTheHostAndAnswerInTheirType) {
  Native::TrackerData("level_end", "3", "12");
  Native::CallAndroidFunction("showBanner", {"AdMgr"});
  ASSERT_GE(world.host.Calls().size(), 2u);
  EXPECT_EQ(world.host.Calls()[0].method, "trackerData");
  EXPECT_THAT(world.host.Calls()[0].args, ElementsAre("level_end", "3", "12"));
  EXPECT_EQ(world.host.Calls()[1].method, "showBanner");
  EXPECT_TRUE(world.host.IsBannerShown());

  // With no load time the interstitial is ready right after the load call, without a frame in
  // between.
  world.host.config().interstitial.loadSeconds = 0.0f;
  EXPECT_FALSE(Native::CallAndroidFunction<bool>("isInterstitialReady"));
  Native::CallAndroidFunction("loadInterstitial", {"AdMgr"});
  EXPECT_TRUE(Native::CallAndroidFunction<bool>("isInterstitialReady"));

  // Methods the desktop host does not know answer nothing; numbers read that as 0.
  EXPECT_EQ(Native::CallAndroidFunction<std::string>("getChannel"), "");
  EXPECT_EQ(Native::CallAndroidFunction<int>("getChannel"), 0);
  EXPECT_FLOAT_EQ(Native::CallAndroidFunction<float>("getChannel"), 0.0f);
}

TEST_F(NativeTest, WithoutAHostCallsAreDropped) {
  // Works on a copy of the services with the host taken out and installs that. The world's own
  // host stays alive but disconnected, so its empty call list at the end shows that nothing got
  // through.
  engine::EngineServices services = game::GameEntry::Services();
  services.host = nullptr;
  game::GameEntry::InitBuiltinComponents(services);
  Native::TrackerData("app_start", "", "");
  Native::Vibrate(16);
  Native::CallAndroidFunction("showBanner", {"AdMgr"});
  EXPECT_FALSE(Native::CallAndroidFunction<bool>("isInterstitialReady"));
  EXPECT_EQ(Native::CallAndroidFunction<int>("getChannel"), 0);
  EXPECT_TRUE(world.host.Calls().empty());
}

}  // namespace
