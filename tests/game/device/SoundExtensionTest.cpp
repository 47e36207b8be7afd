// Sounds and music by table id: the music rules, the player's switches, groups, mute, volume.

#include "game/device/SoundExtension.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DeviceWorld.h"
#include "engine/core/Log.h"
#include "engine/framework/EntityLogic.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace {

using devicetest::DeviceWorld;
using game::SoundExtension;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SoundExtensionTest : public ::testing::Test {
 protected:
  // Plays and lets the clip arrive.
  std::optional<int> Play(int soundId) {
    // The serial only says that the request was accepted. The clip loads afterwards and may still
    // fail, as the missing music further down shows.
    std::optional<int> serial = SoundExtension::PlaySound(soundId);
    world.Frame();
    return serial;
  }

  DeviceWorld world;
};

TEST_F(SoundExtensionTest, RowsPlayInTheirGroupWithTheirParameters) {
  const std::optional<int> door = Play(devicetest::kDoor);
  ASSERT_TRUE(door.has_value());
  EXPECT_TRUE(world.sounds.IsPlayingSound(*door));
  const auto* channel = world.ChannelOf("door");
  // A clip that is on no channel gives null, so the pointer is checked before its fields are read.
  ASSERT_NE(channel, nullptr);
  EXPECT_TRUE(channel->loop);
  EXPECT_FLOAT_EQ(channel->volume, 0.5f) << "the row's volume, no fade";
  EXPECT_FLOAT_EQ(channel->spatialBlend, 0.8f);
  EXPECT_EQ(world.sounds.GetSoundGroup("Sound")->BusyAgentCount(), 1);

  const std::optional<int> theme = Play(devicetest::kThemeA);
  ASSERT_TRUE(theme.has_value());
  EXPECT_EQ(world.sounds.GetSoundGroup("Music")->BusyAgentCount(), 1);
  channel = world.ChannelOf("theme_a");
  ASSERT_NE(channel, nullptr);
  EXPECT_TRUE(channel->loop);
  EXPECT_FLOAT_EQ(channel->spatialBlend, 0.0f) << "music is always flat";
  // The fade climbs from silence to the row's 0.6 over one second, so after a single frame the
  // volume is still near zero; the 1.2 s below go past its end.
  EXPECT_LT(channel->volume, 0.1f) << "music fades in";
  world.RunSeconds(1.2f);
  EXPECT_FLOAT_EQ(world.ChannelOf("theme_a")->volume, 0.6f) << "faded in within a second";
  EXPECT_EQ(SoundExtension::playingMusicSerialId(), theme);
  EXPECT_EQ(SoundExtension::playingMusicId(), devicetest::kThemeA);
}

// Adds nothing of its own; it only gives ShowEntity a concrete logic type to attach.
class Emitter : public engine::EntityLogic {};

// A positional sound bound to an entity is where the entity is and moves with it; once the
// entity is hidden the sound stays where it was last. Unbound sounds have no position.
TEST_F(SoundExtensionTest, APositionalSoundFollowsItsBindingEntity) {
  world.entities.ShowEntity<Emitter>(-7, "Assets/Res/EntityRes/MapEmptyEntity", "Map", 0);
  world.Frame();
  engine::EntityLogic* emitter = world.entities.GetEntity(-7);
  ASSERT_NE(emitter, nullptr);
  emitter->CachedTransform()->SetPosition({3.0f, 0.0f, 4.0f});

  // Calls PlaySound directly because Play takes no binding entity, so the frame that brings the
  // clip in has to follow by hand.
  const std::optional<int> door = SoundExtension::PlaySound(devicetest::kDoor, emitter);
  ASSERT_TRUE(door.has_value());
  world.Frame();
  EXPECT_EQ(world.ChannelOf("door")->worldPosition, engine::Vector3(3.0f, 0.0f, 4.0f));
  emitter->CachedTransform()->SetPosition({-2.0f, 1.0f, 6.0f});
  // The channel takes over the entity's new position during a frame, not at the moment the entity
  // moves.
  world.Frame();
  EXPECT_EQ(world.ChannelOf("door")->worldPosition, engine::Vector3(-2.0f, 1.0f, 6.0f));

  world.entities.HideEntity(-7);
  // The door sound loops, so it is still playing here however short its clip is.
  world.RunSeconds(0.1f);
  EXPECT_TRUE(world.sounds.IsPlayingSound(*door));
  EXPECT_EQ(world.ChannelOf("door")->worldPosition, engine::Vector3(-2.0f, 1.0f, 6.0f));

  ASSERT_TRUE(Play(devicetest::kMoney).has_value());
  EXPECT_EQ(world.ChannelOf("money")->worldPosition, engine::Vector3(0.0f));
}

TEST_F(SoundExtensionTest, AnIdMissingFromTheTablePlaysNothing) {
  EXPECT_EQ(Play(999), std::nullopt);
  EXPECT_THAT(world.PlayingClips(), IsEmpty());
  // Uses the money sound, which has a row, so the refusal can only come from the table being gone.
  game::GameEntry::SetDataTable(nullptr);
  EXPECT_EQ(Play(devicetest::kMoney), std::nullopt) << "no table loaded";
  EXPECT_THAT(world.PlayingClips(), IsEmpty());
}

TEST_F(SoundExtensionTest, TheMusicAlreadyPlayingIsNotStartedAgain) {
  const std::optional<int> first = Play(devicetest::kThemeA);
  ASSERT_TRUE(first.has_value());
  // Half a second is in the middle of the fade-in, so a track that is still fading in already
  // counts as playing.
  world.RunSeconds(0.5f);
  EXPECT_EQ(Play(devicetest::kThemeA), std::nullopt);
  EXPECT_TRUE(world.sounds.IsPlayingSound(*first));
  // The theme is the only sound in this test, so the first playing channel is its channel; a play
  // count of 1 shows that it was not restarted.
  EXPECT_EQ(world.audio.Channel(world.audio.PlayingChannels()[0])->playCount, 1);
  EXPECT_EQ(SoundExtension::playingMusicSerialId(), first);
}

TEST_F(SoundExtensionTest, AnotherMusicFadesTheCurrentOneOutAndTheNewOneIn) {
  const std::optional<int> first = Play(devicetest::kThemeA);
  // Lets the first track finish its fade-in, so that its fade-out starts from the full 0.6.
  world.RunSeconds(1.5f);
  const std::optional<int> second = Play(devicetest::kThemeB);
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(second, first);
  EXPECT_EQ(SoundExtension::playingMusicId(), devicetest::kThemeB);
  EXPECT_EQ(SoundExtension::playingMusicSerialId(), second);

  world.RunSeconds(0.5f);
  ASSERT_THAT(world.PlayingClips(), ElementsAre("theme_a", "theme_b")) << "both during the fade";
  // Halfway through the one-second fades the old track is near 0.6 * 0.5 = 0.3 and the new one
  // near 0.5 * 0.5 = 0.25. The tolerance absorbs the size of the frame steps.
  EXPECT_NEAR(world.ChannelOf("theme_a")->volume, 0.6f * 0.5f, 0.05f);
  EXPECT_NEAR(world.ChannelOf("theme_b")->volume, 0.5f * 0.5f, 0.05f);

  // Now 1.1 s into the change: the old track must have been stopped, not just turned down to
  // silence.
  world.RunSeconds(0.6f);
  EXPECT_THAT(world.PlayingClips(), ElementsAre("theme_b"));
  EXPECT_FALSE(world.sounds.IsPlayingSound(*first));
  EXPECT_FLOAT_EQ(world.ChannelOf("theme_b")->volume, 0.5f);
}

TEST_F(SoundExtensionTest, StopMusicFadesItOutAndForgetsIt) {
  const std::optional<int> theme = Play(devicetest::kThemeA);
  world.RunSeconds(1.5f);
  SoundExtension::StopMusic();
  // The track is forgotten at the call itself, while it can still be heard for the length of the
  // fade.
  EXPECT_EQ(SoundExtension::playingMusicSerialId(), std::nullopt);
  EXPECT_EQ(SoundExtension::playingMusicId(), std::nullopt);
  world.RunSeconds(0.5f);
  EXPECT_TRUE(world.sounds.IsPlayingSound(*theme)) << "still fading";
  world.RunSeconds(0.6f);
  EXPECT_THAT(world.PlayingClips(), IsEmpty());
  // The same music may start again once stopped.
  EXPECT_TRUE(Play(devicetest::kThemeA).has_value());
  SoundExtension::StopMusic();
  SoundExtension::StopMusic();  // nothing left to stop
}

TEST_F(SoundExtensionTest, MusicThatEndedOrFailedMayBeAskedForAgain) {
  const std::optional<int> jingle = Play(devicetest::kJingle);
  ASSERT_TRUE(jingle.has_value());
  world.RunSeconds(0.5f);
  EXPECT_FALSE(world.sounds.IsPlayingSound(*jingle)) << "the clip played out";
  // Nobody called StopMusic: the id follows whether the track is really playing, so a finished
  // track does not block the next request for it.
  EXPECT_EQ(SoundExtension::playingMusicId(), std::nullopt);
  EXPECT_TRUE(Play(devicetest::kJingle).has_value());

  // A clip that fails to load leaves no music behind either.
  const std::optional<int> missing = Play(devicetest::kMissingMusic);
  ASSERT_TRUE(missing.has_value()) << "accepted; the load fails a frame later";
  EXPECT_EQ(SoundExtension::playingMusicId(), std::nullopt);
  // Were the failed track still remembered, this would be refused as music already playing.
  EXPECT_TRUE(SoundExtension::PlaySound(devicetest::kMissingMusic).has_value());
}

struct SwitchCase {
  const char* name;
  std::optional<bool> music;  // none: the setting was never made
  std::optional<bool> sound;
  bool musicPlays;
  bool soundPlays;
};

TEST_F(SoundExtensionTest, ThePlayersSwitchesComeFromTheSettings) {
  const SwitchCase cases[] = {
      {"never set", std::nullopt, std::nullopt, true, true},
      {"both on", true, true, true, true},
      {"music off", false, true, false, true},
      {"sounds off", true, false, true, false},
      {"both off", false, false, false, false},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Wiping first means a case with no value really has no key, and a missing key counts as
    // switched on.
    world.settings.RemoveAllSettings();
    if (c.music) world.settings.SetBool(game::NormalDataMgr::kIsEnableMusicKey, *c.music);
    if (c.sound) world.settings.SetBool(game::NormalDataMgr::kIsEnableSoundKey, *c.sound);
    // Without this the theme of the case before would still count as playing and the next request
    // for it would be refused. The stop below then cuts off what is still fading.
    SoundExtension::StopMusic();
    world.sounds.StopAllLoadedSounds();
    world.Frame();

    EXPECT_EQ(Play(devicetest::kThemeA).has_value(), c.musicPlays);
    EXPECT_EQ(SoundExtension::playingMusicId().has_value(), c.musicPlays);
    EXPECT_EQ(Play(devicetest::kMoney).has_value(), c.soundPlays);
    // The channels are checked too, so a switched-off sound is shown to be silent and not merely
    // to lack a serial.
    EXPECT_EQ(world.ChannelOf("theme_a") != nullptr, c.musicPlays);
    EXPECT_EQ(world.ChannelOf("money") != nullptr, c.soundPlays);
  }
}

TEST_F(SoundExtensionTest, MusicIsMutedAndUnmutedOnlyWhileSwitchedOn) {
  SoundExtension::MuteMusic(true);
  EXPECT_TRUE(SoundExtension::IsMuted("Music"));
  SoundExtension::MuteMusic(false);
  EXPECT_FALSE(SoundExtension::IsMuted("Music"));

  // From here MuteMusic does nothing in either direction, while Mute still acts on the group
  // whatever the switch says.
  world.settings.SetBool(game::NormalDataMgr::kIsEnableMusicKey, false);
  SoundExtension::MuteMusic(true);
  EXPECT_FALSE(SoundExtension::IsMuted("Music")) << "music is off: nothing to mute";

  // The player switched music off and its group is silent: the end of an interstitial must not
  // turn it back on.
  SoundExtension::Mute("Music", true);
  SoundExtension::MuteMusic(false);
  EXPECT_TRUE(SoundExtension::IsMuted("Music")) << "music is off: the ad's end leaves it silent";
  // Opens the music group again, so that the last check can show that MuteSound leaves it alone.
  SoundExtension::Mute("Music", false);

  world.settings.SetBool(game::NormalDataMgr::kIsEnableSoundKey, false);
  SoundExtension::MuteSound(true);
  EXPECT_TRUE(SoundExtension::IsMuted("Sound")) << "sounds mute whatever the switch says";
  EXPECT_FALSE(SoundExtension::IsMuted("Music"));
}

TEST_F(SoundExtensionTest, MuteAndVolumeActOnTheNamedGroup) {
  const std::optional<int> money = Play(devicetest::kMoney);
  ASSERT_TRUE(money.has_value());
  SoundExtension::SetVolume("Sound", 0.5f);
  EXPECT_FLOAT_EQ(SoundExtension::GetVolume("Sound"), 0.5f);
  EXPECT_FLOAT_EQ(SoundExtension::GetVolume("Music"), 1.0f);
  // A change to the group reaches sounds that are already playing with the next frame.
  world.Frame();
  // The row's volume is 0.8, so 0.5 * 0.8 gives 0.4.
  EXPECT_FLOAT_EQ(world.ChannelOf("money")->volume, 0.4f) << "group volume times row volume";

  SoundExtension::Mute("Sound", true);
  world.Frame();
  EXPECT_TRUE(SoundExtension::IsMuted("Sound"));
  EXPECT_FLOAT_EQ(world.ChannelOf("money")->volume, 0.0f);
  SoundExtension::Mute("Sound", false);
  world.Frame();
  // Muting leaves the group's volume as set, so unmuting returns to 0.4 and not to the full 0.8.
  EXPECT_FLOAT_EQ(world.ChannelOf("money")->volume, 0.4f);

  SoundExtension::SetVolume("Sound", 3.0f);
  EXPECT_FLOAT_EQ(SoundExtension::GetVolume("Sound"), 1.0f) << "clamped";
}

TEST_F(SoundExtensionTest, InvalidGroupNamesAreReportedAndAnsweredSafely) {
  // An empty name, a wrong first letter and an unknown group: names are matched with their case.
  for (const char* name : {"", "music", "Voices"}) {
    SCOPED_TRACE(name);
    // The warning count runs on from name to name, so only the difference is compared.
    const int warnings = engine::Log::WarningCount();
    EXPECT_TRUE(SoundExtension::IsMuted(name));
    EXPECT_FLOAT_EQ(SoundExtension::GetVolume(name), 0.0f);
    SoundExtension::Mute(name, true);
    SoundExtension::SetVolume(name, 0.2f);
    // One warning for each of the four calls, reads and writes alike. An unknown group reads as
    // muted with volume 0.
    EXPECT_EQ(engine::Log::WarningCount() - warnings, 4);
  }
  // The writes to bad names must not have reached a real group, least of all "music" the group
  // "Music".
  EXPECT_FALSE(SoundExtension::IsMuted("Music"));
  EXPECT_FALSE(SoundExtension::IsMuted("Sound"));
  EXPECT_FLOAT_EQ(SoundExtension::GetVolume("Sound"), 1.0f);
}

}  // namespace
