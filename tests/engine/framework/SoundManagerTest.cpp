/*
 * Exercises sound playback through named groups that each own a fixed number of agents. A play
 * request is answered at once with a serial id or an error, and an accepted one holds its agent
 * while the clip loads. A later resource update delivers the clip, which starts a backend channel
 * and runs the success callback, or runs the failure callback. Sound updates then move fades and
 * clip time forward. The tests drive these two clocks by hand, and read the outcome from the
 * backend's channels, the recorded callbacks and the count of loaded assets.
 */
#include "engine/framework/SoundManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Paths.h"
#include "engine/framework/NullAudioBackend.h"
#include "engine/framework/ResourceManager.h"
#include "support/TempDir.h"

using engine::NullAudioBackend;
using engine::PlaySoundErrorCode;
using engine::PlaySoundParams;
using engine::SoundManager;
namespace fs = std::filesystem;

namespace {

// A mono 8-bit PCM WAV of the given length at 8000 bytes per second.
std::string Wav(float seconds) {
  // One byte per sample, so the length is seconds times 8000: 0.25 seconds gives 2000 bytes and 10
  // seconds gives 80000.
  const uint32_t dataSize = static_cast<uint32_t>(seconds * 8000.0f);
  // Shifting the bytes out by hand gives little-endian order on any host, and the braced list
  // keeps zero bytes that a C string would end at.
  auto le32 = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  auto le16 = [](uint16_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
  };
  // The RIFF size leaves out its own first eight bytes: 36 bytes of remaining header plus the
  // samples, or 2036 for the quarter-second clip.
  std::string w = "RIFF" + le32(36 + dataSize) + "WAVE";
  // In order: chunk size, PCM format, one channel, sample rate, bytes per second, bytes per frame,
  // bits per sample. The byte rate must agree with the other fields, here 8000 * 1 * 1.
  w += "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(8000) + le16(1) + le16(8);
  // Unsigned 8-bit samples rest at 0x80, so the clip is silent.
  w += "data" + le32(dataSize) + std::string(dataSize, '\x80');
  return w;
}

struct Started {
  int serialId;
  std::string assetName;
  void* userData;
};
struct Failed {
  int serialId;
  PlaySoundErrorCode error;
  std::string message;
  void* userData;
};

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root is set through a static call and outlives the fixture object, which is why TearDown
    // resets it.
    engine::Paths::SetContentRoot(m_content.path());
    Write("a.wav", Wav(10.0f));
    Write("b.wav", Wav(10.0f));
    Write("c.wav", Wav(10.0f));
    Write("short.wav", Wav(0.25f));
    // Begins like an Ogg stream but holds no audio. The tests that play it ask for looping and so
    // never wait for it to end.
    Write("theme.ogg", "OggS stream");
    Write("notes.json", "{}");
    engine::PlaySoundCallbacks callbacks;
    callbacks.success = [this](int id, const std::string& name, void* data) {
      m_started.push_back({id, name, data});
    };
    callbacks.failure = [this](int id, const std::string&, PlaySoundErrorCode code,
                               const std::string& message, void* data) {
      m_failed.push_back({id, code, message, data});
    };
    m_sounds.SetPlaySoundCallbacks(callbacks);
  }
  void TearDown() override { engine::Paths::Reset(); }

  void Write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next step. Binary mode keeps newline bytes in the WAV data from being translated.
    std::ofstream(m_content / name, std::ios::binary) << bytes;
  }

  // Plays and lets the clip arrive (one frame of loading).
  int Play(const std::string& asset, const std::string& group, int priority = 0,
           PlaySoundParams params = {}) {
    // Only for sounds that are expected to start: a refusal fails the test here. The checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    engine::PlaySoundResult r = m_sounds.PlaySound("Assets/" + asset, group, priority, params);
    EXPECT_TRUE(r.Ok()) << r.message;
    // One update can deliver several pending clips, so a test that wants a sound left loading must
    // request it after its last call to Play.
    m_resources.Update();
    EXPECT_TRUE(m_sounds.IsPlayingSound(r.serialId)) << asset;
    return r.serialId;
  }

  // The channel a playing sound is on (found by its clip, which tests keep distinct per group).
  const NullAudioBackend::ChannelState* ChannelOf(const std::string& asset) const {
    // Gives null when no playing channel holds the clip, so callers that dereference the result
    // directly rely on the sound still playing. With the same clip on two channels, the first one
    // listed wins.
    for (int ch : m_backend.PlayingChannels())
      if (m_backend.Channel(ch)->assetName == "Assets/" + asset) return m_backend.Channel(ch);
    return nullptr;
  }
  std::vector<std::string> PlayingAssets() const {
    std::vector<std::string> names;
    for (int ch : m_backend.PlayingChannels()) names.push_back(m_backend.Channel(ch)->assetName);
    // Sorted so that comparisons do not depend on which channel a sound was given.
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::TempDir m_content;
  engine::ResourceManager m_resources;
  NullAudioBackend m_backend;
  // Built from the two members above, so it must stay below them: it is then constructed after
  // both and destroyed before them.
  SoundManager m_sounds{m_resources, m_backend};
  std::vector<Started> m_started;
  std::vector<Failed> m_failed;
};

}  // namespace

TEST_F(SoundManagerTest, GroupsAreAddedOnceByName) {
  EXPECT_TRUE(m_sounds.AddSoundGroup("Music", true, false, 1.0f, 1));
  EXPECT_TRUE(m_sounds.AddSoundGroup("Sound", false, false, 1.0f, 4));
  EXPECT_FALSE(m_sounds.AddSoundGroup("Music", false, false, 1.0f, 2));
  EXPECT_FALSE(m_sounds.AddSoundGroup("", false, false, 1.0f, 2));
  // A group without agents could never play anything, so a count of zero is refused like an empty
  // name.
  EXPECT_FALSE(m_sounds.AddSoundGroup("None", false, false, 1.0f, 0));
  EXPECT_TRUE(m_sounds.HasSoundGroup("Music"));
  EXPECT_FALSE(m_sounds.HasSoundGroup("music"));
  ASSERT_NE(m_sounds.GetSoundGroup("Sound"), nullptr);
  EXPECT_EQ(m_sounds.GetSoundGroup("Sound")->AgentCount(), 4);
  // The refused second "Music" passed false for this flag, so true shows that the first group was
  // left untouched.
  EXPECT_TRUE(m_sounds.GetSoundGroup("Music")->AvoidBeingReplacedBySamePriority());
  EXPECT_EQ(m_sounds.GetSoundGroup("None"), nullptr);
  EXPECT_EQ(m_sounds.SoundGroupCount(), 2);
}

TEST_F(SoundManagerTest, MissingGroupIsAnErrorResult) {
  m_sounds.AddSoundGroup("Sound", false, false, 1.0f, 1);
  engine::PlaySoundResult r = m_sounds.PlaySound("Assets/a.wav", "Music");
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.error, PlaySoundErrorCode::SoundGroupNotExist);
  EXPECT_EQ(r.serialId, 0);
  EXPECT_THAT(r.message, ::testing::HasSubstr("'Music'"));
  // The group is checked before any load begins, so a refused request leaves nothing in the
  // loading queue. Serial id 0 stands for no sound.
  EXPECT_EQ(m_resources.LoadingCount(), 0u);
}

TEST_F(SoundManagerTest, SoundLoadsOnAFrameThenPlaysWithItsParametersAndUserData) {
  m_sounds.AddSoundGroup("Sound", false, false, 0.5f, 2);
  int tag = 0;
  // The fields in order are loop, volume, spatial blend, fade-in seconds and start time.
  PlaySoundParams params{true, 0.8f, 0.25f, 0.0f, 1.5f};
  engine::PlaySoundResult first = m_sounds.PlaySound("Assets/a.wav", "Sound", 3, params, &tag);
  engine::PlaySoundResult second = m_sounds.PlaySound("Assets/b.wav", "Sound");
  ASSERT_TRUE(first.Ok());
  EXPECT_GT(first.serialId, 0);
  EXPECT_GT(second.serialId, first.serialId);
  EXPECT_TRUE(m_sounds.IsLoadingSound(first.serialId));
  EXPECT_FALSE(m_sounds.IsPlayingSound(first.serialId));
  // Nothing may reach the backend before the clip has arrived.
  EXPECT_EQ(m_backend.PlayCount(), 0);

  m_resources.Update();
  EXPECT_FALSE(m_sounds.IsLoadingSound(first.serialId));
  EXPECT_TRUE(m_sounds.IsPlayingSound(first.serialId));
  const auto* ch = ChannelOf("a.wav");
  ASSERT_NE(ch, nullptr);
  EXPECT_TRUE(ch->loop);
  // The channel gets the sound's volume times the group's: 0.8 * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(ch->volume, 0.4f);
  EXPECT_FLOAT_EQ(ch->spatialBlend, 0.25f);
  EXPECT_FLOAT_EQ(ch->startTime, 1.5f);
  // The "Assets/" prefix is resolved against the content root and is not part of the path on disk.
  EXPECT_EQ(ch->file, m_content / "a.wav");
  ASSERT_EQ(m_started.size(), 2u);
  // Both clips arrive in the same update, and the callbacks follow the order of the requests.
  EXPECT_EQ(m_started[0].serialId, first.serialId);
  EXPECT_EQ(m_started[0].userData, &tag);
  EXPECT_EQ(m_resources.LoadedCount(), 2u);
}

struct ReplaceCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique in the list.
  const char* name;
  bool avoidSamePriority;
  int newPriority;
  const char* expectStopped;  // the clip the new one replaces; null when it is refused
};

class SoundManagerReplace : public SoundManagerTest,
                            public ::testing::WithParamInterface<ReplaceCase> {};

// Two agents busy with "a.wav" (priority 1, older) and "b.wav" (priority 2).
TEST_P(SoundManagerReplace, FullGroupReplacesTheLowestPriorityOrRefuses) {
  const ReplaceCase& c = GetParam();
  m_sounds.AddSoundGroup("Sound", c.avoidSamePriority, false, 1.0f, 2);
  const int a = Play("a.wav", "Sound", 1);
  const int b = Play("b.wav", "Sound", 2);

  // Calls PlaySound directly because Play would report the expected refusal as a failure.
  engine::PlaySoundResult r = m_sounds.PlaySound("Assets/c.wav", "Sound", c.newPriority);
  m_resources.Update();
  // A refusal shows up in the immediate result, and both older sounds must play on undisturbed.
  if (!c.expectStopped) {
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.error, PlaySoundErrorCode::IgnoredDueToLowPriority);
    EXPECT_EQ(PlayingAssets(), (std::vector<std::string>{"Assets/a.wav", "Assets/b.wav"}));
    return;
  }
  ASSERT_TRUE(r.Ok()) << r.message;
  EXPECT_TRUE(m_sounds.IsPlayingSound(r.serialId));
  // Copied into a string so that the comparisons below look at the text and not at pointers.
  const std::string stopped = c.expectStopped;
  EXPECT_EQ(m_sounds.IsPlayingSound(a), stopped != "a.wav");
  EXPECT_EQ(m_sounds.IsPlayingSound(b), stopped != "b.wav");
  std::vector<std::string> expected{"Assets/c.wav",
                                    stopped == "a.wav" ? "Assets/b.wav" : "Assets/a.wav"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(PlayingAssets(), expected);
}

// The second case ties with "b.wav" at priority 2, but only the lowest sound counts: "a.wav" has
// 1, so the new sound is higher and the avoid flag does not apply. With new priority 1 the tie is
// with "a.wav" itself, and the flag decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundManagerReplace,
    ::testing::Values(ReplaceCase{"HigherPriorityReplacesTheLowest", false, 5, "a.wav"},
                      ReplaceCase{"HigherPriorityReplacesEvenWhenAvoiding", true, 2, "a.wav"},
                      ReplaceCase{"SamePriorityReplaces", false, 1, "a.wav"},
                      ReplaceCase{"SamePriorityRefusedWhenAvoiding", true, 1, nullptr},
                      ReplaceCase{"LowerPriorityRefused", false, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundManagerTest, FreeAgentIsTakenFirstAndTheOldestOfEqualsIsReplaced) {
  m_sounds.AddSoundGroup("Sound", false, false, 1.0f, 2);
  // All sounds here use the default priority 0, so only age can choose between them.
  const int a = Play("a.wav", "Sound");
  const int b = Play("b.wav", "Sound");
  EXPECT_EQ(m_backend.StopCount(), 0) << "the second sound took the free agent";
  const int c = Play("c.wav", "Sound");
  EXPECT_FALSE(m_sounds.IsPlayingSound(a));
  EXPECT_TRUE(m_sounds.IsPlayingSound(b));
  EXPECT_TRUE(m_sounds.IsPlayingSound(c));
  // "b.wav" is now older than "c.wav", so it is the next to go. Age follows the start of the
  // sound, not the position of its agent.
  Play("a.wav", "Sound");
  EXPECT_FALSE(m_sounds.IsPlayingSound(b));
  EXPECT_TRUE(m_sounds.IsPlayingSound(c));
}

TEST_F(SoundManagerTest, LoadingSoundsHoldTheirAgent) {
  m_sounds.AddSoundGroup("Music", true, false, 1.0f, 1);
  engine::PlaySoundResult first = m_sounds.PlaySound("Assets/a.wav", "Music", 64);
  // No clip has arrived yet, but the first request already holds the only agent. The equal
  // priority is refused because the group avoids such replacements.
  engine::PlaySoundResult second = m_sounds.PlaySound("Assets/b.wav", "Music", 64);
  EXPECT_TRUE(first.Ok());
  EXPECT_EQ(second.error, PlaySoundErrorCode::IgnoredDueToLowPriority);
}

TEST_F(SoundManagerTest, GroupVolumeAndMuteScaleEveryPlayingSound) {
  m_sounds.AddSoundGroup("Sound", false, false, 0.5f, 2);
  m_sounds.AddSoundGroup("Music", false, true, 1.0f, 1);
  // Only loop and volume are given; the remaining parameters keep their defaults. The channel then
  // plays at 0.8 * 0.5 = 0.4.
  Play("a.wav", "Sound", 0, {false, 0.8f});
  Play("b.wav", "Sound", 0, {false, 0.5f});
  Play("theme.ogg", "Music", 0, {true, 0.6f});
  EXPECT_FLOAT_EQ(ChannelOf("a.wav")->volume, 0.4f);
  EXPECT_FLOAT_EQ(ChannelOf("b.wav")->volume, 0.25f);
  EXPECT_FLOAT_EQ(ChannelOf("theme.ogg")->volume, 0.0f) << "the group starts muted";

  engine::SoundGroup* sound = m_sounds.GetSoundGroup("Sound");
  sound->SetVolume(1.0f);
  EXPECT_FLOAT_EQ(ChannelOf("a.wav")->volume, 0.8f);
  sound->SetMute(true);
  EXPECT_TRUE(sound->Mute());
  EXPECT_FLOAT_EQ(ChannelOf("a.wav")->volume, 0.0f);
  EXPECT_FLOAT_EQ(ChannelOf("b.wav")->volume, 0.0f);
  sound->SetVolume(2.0f);  // clamped
  EXPECT_FLOAT_EQ(sound->Volume(), 1.0f);
  sound->SetMute(false);
  // Muting did not lose the volumes: the sound's 0.5 times the group's clamped 1.0 gives 0.5
  // again.
  EXPECT_FLOAT_EQ(ChannelOf("b.wav")->volume, 0.5f);
  m_sounds.GetSoundGroup("Music")->SetMute(false);
  EXPECT_FLOAT_EQ(ChannelOf("theme.ogg")->volume, 0.6f);
}

TEST_F(SoundManagerTest, FadeInRisesToFullAndFadeOutStopsAndGivesTheClipBack) {
  m_sounds.AddSoundGroup("Music", false, false, 0.5f, 1);
  // The fourth parameter is a fade-in of one second, so the channel starts silent.
  const int id = Play("theme.ogg", "Music", 64, {true, 1.0f, 0.0f, 1.0f});
  EXPECT_FLOAT_EQ(ChannelOf("theme.ogg")->volume, 0.0f);
  // Halfway through the fade the channel has half of the group's 0.5, which is 0.25. The next step
  // overshoots to 1.25 seconds and must stop rising at 0.5.
  m_sounds.Update(0.5f);
  EXPECT_FLOAT_EQ(ChannelOf("theme.ogg")->volume, 0.25f);
  m_sounds.Update(0.75f);
  EXPECT_FLOAT_EQ(ChannelOf("theme.ogg")->volume, 0.5f);

  // With a fade the sound counts as playing until the two seconds are over: after one second it is
  // at half volume, after two it is gone.
  EXPECT_TRUE(m_sounds.StopSound(id, 2.0f));
  m_sounds.Update(1.0f);
  EXPECT_TRUE(m_sounds.IsPlayingSound(id));
  EXPECT_FLOAT_EQ(ChannelOf("theme.ogg")->volume, 0.25f);
  m_sounds.Update(1.0f);
  EXPECT_FALSE(m_sounds.IsPlayingSound(id));
  EXPECT_TRUE(m_backend.PlayingChannels().empty());
  // Ending the sound also returns its clip to the resource manager, and the old serial id is then
  // no longer accepted.
  EXPECT_EQ(m_resources.LoadedCount(), 0u);
  EXPECT_FALSE(m_sounds.StopSound(id));
}

TEST_F(SoundManagerTest, FadeOutStartedMidFadeInTakesTheWholeFadeOutTime) {
  m_sounds.AddSoundGroup("Music", false, false, 0.5f, 1);
  const int id = Play("theme.ogg", "Music", 64, {true, 1.0f, 0.0f, 1.0f});
  m_sounds.Update(0.5f);
  EXPECT_FLOAT_EQ(ChannelOf("theme.ogg")->volume, 0.25f);
  // The fade-out starts from the level reached so far, 0.5, and stretches over its whole second.
  // Halfway the level is 0.25, times the group's 0.5 gives 0.125. Falling at the rate of a fade
  // from full level would have ended the sound by now.
  m_sounds.StopSound(id, 1.0f);
  m_sounds.Update(0.5f);
  ASSERT_TRUE(m_sounds.IsPlayingSound(id));
  EXPECT_FLOAT_EQ(ChannelOf("theme.ogg")->volume, 0.125f);
  m_sounds.Update(0.5f);
  EXPECT_FALSE(m_sounds.IsPlayingSound(id));
}

TEST_F(SoundManagerTest, StoppingWithoutFadeEndsAtOnceAndALoadingSoundNeverStarts) {
  m_sounds.AddSoundGroup("Sound", false, false, 1.0f, 2);
  const int playing = Play("a.wav", "Sound");
  // Requested without an update, so it is still loading when it is stopped.
  engine::PlaySoundResult loading = m_sounds.PlaySound("Assets/b.wav", "Sound");
  EXPECT_TRUE(m_sounds.StopSound(playing));
  EXPECT_TRUE(m_sounds.StopSound(loading.serialId));
  EXPECT_FALSE(m_sounds.IsLoadingSound(loading.serialId));
  // The clip would arrive here. It must neither start nor stay loaded, and the cancelled request
  // is reported neither as a success nor as a failure.
  m_resources.Update();
  EXPECT_TRUE(m_backend.PlayingChannels().empty());
  EXPECT_EQ(m_started.size(), 1u);
  EXPECT_TRUE(m_failed.empty());
  EXPECT_EQ(m_resources.LoadedCount(), 0u);
}

TEST_F(SoundManagerTest, StopAllLoadedSoundsLeavesLoadingOnes) {
  m_sounds.AddSoundGroup("Sound", false, false, 1.0f, 3);
  const int a = Play("a.wav", "Sound");
  const int b = Play("b.wav", "Sound");
  engine::PlaySoundResult c = m_sounds.PlaySound("Assets/c.wav", "Sound");
  m_sounds.StopAllLoadedSounds();
  EXPECT_FALSE(m_sounds.IsPlayingSound(a));
  EXPECT_FALSE(m_sounds.IsPlayingSound(b));
  EXPECT_TRUE(m_sounds.IsLoadingSound(c.serialId));
  m_resources.Update();
  EXPECT_EQ(PlayingAssets(), (std::vector<std::string>{"Assets/c.wav"}));
  // "c.wav" has arrived by now and no longer counts as loading, so this call must leave it alone.
  m_sounds.StopAllLoadingSounds();
  EXPECT_EQ(PlayingAssets(), (std::vector<std::string>{"Assets/c.wav"}));
}

TEST_F(SoundManagerTest, ClipThatPlayedOutFreesItsAgent) {
  m_sounds.AddSoundGroup("Sound", true, false, 1.0f, 1);
  const int shortId = Play("short.wav", "Sound", 0, {false});
  // The clip lasts 0.25 seconds: at 0.1 it still plays, at 0.3 it has ended and its agent and
  // asset are released.
  m_sounds.Update(0.1f);
  EXPECT_TRUE(m_sounds.IsPlayingSound(shortId));
  m_sounds.Update(0.2f);
  EXPECT_FALSE(m_sounds.IsPlayingSound(shortId));
  EXPECT_EQ(m_resources.LoadedCount(), 0u);
  // The agent is free again, so even a same-priority sound in an avoiding group gets it.
  Play("a.wav", "Sound", 0);

  // Frees the single agent, since the group would refuse another sound of the same priority.
  m_sounds.StopAllLoadedSounds();
  const int looping = Play("short.wav", "Sound", 0, {true});
  // Four times the clip's length, which a looping sound survives.
  m_sounds.Update(1.0f);
  EXPECT_TRUE(m_sounds.IsPlayingSound(looping));
}

struct LateFailureCase {
  const char* name;
  // Also expected inside the failure message, so that a log reader can tell which sound failed.
  const char* asset;
  PlaySoundErrorCode error;
};

class SoundManagerLateFailure : public SoundManagerTest,
                                public ::testing::WithParamInterface<LateFailureCase> {};

TEST_P(SoundManagerLateFailure, IsReportedWithUserDataAndFreesTheAgent) {
  m_sounds.AddSoundGroup("Sound", true, false, 1.0f, 1);
  int tag = 0;
  engine::PlaySoundResult r =
      m_sounds.PlaySound(std::string("Assets/") + GetParam().asset, "Sound", 0, {}, &tag);
  // The request itself succeeds because an agent was free; the trouble appears only when the load
  // completes, and is then reported through the callback.
  ASSERT_TRUE(r.Ok());
  m_resources.Update();
  ASSERT_EQ(m_failed.size(), 1u);
  EXPECT_EQ(m_failed[0].serialId, r.serialId);
  EXPECT_EQ(m_failed[0].error, GetParam().error);
  EXPECT_THAT(m_failed[0].message, ::testing::HasSubstr(GetParam().asset));
  EXPECT_EQ(m_failed[0].userData, &tag);
  EXPECT_FALSE(m_sounds.IsLoadingSound(r.serialId));
  // "notes.json" does exist on disk, so its asset must be given back once it turns out not to be a
  // sound.
  EXPECT_EQ(m_resources.LoadedCount(), 0u);
  Play("a.wav", "Sound", 0);  // the agent is free
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundManagerLateFailure,
                         ::testing::Values(LateFailureCase{"Missing", "nothing.wav",
                                                           PlaySoundErrorCode::LoadAssetFailure},
                                           LateFailureCase{"NotASound", "notes.json",
                                                           PlaySoundErrorCode::NotASound}),
                         [](const auto& info) { return std::string(info.param.name); });
