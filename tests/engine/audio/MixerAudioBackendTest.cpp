/*
 * Runs the mixer backend on SDL's dummy driver, first below a SoundManager and then on its own.
 * The fixture writes small sound files to a temporary content root; its Play requests one, lets
 * the resource manager deliver it and returns the serial id, after which the tests read the
 * channel's state from the backend. Channel volumes are integers, with 128 for full. Only one
 * backend may be open at a time, so each test has to release its own before the next opens one.
 */
#include "engine/audio/MixerAudioBackend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/framework/PlaySoundParams.h"
#include "engine/framework/ResourceManager.h"
#include "engine/framework/SoundAsset.h"
#include "engine/framework/SoundManager.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::MixerAudioBackend;
using engine::PlaySoundErrorCode;
using engine::PlaySoundParams;

// A mono 8-bit PCM WAV of the given length at 8000 samples per second.
std::string Wav(float seconds) {
  // One byte per sample, so 10 s gives 80000 bytes.
  const uint32_t dataSize = static_cast<uint32_t>(seconds * 8000.0f);
  // WAV numbers are little-endian whatever the host is: 80000 becomes the bytes 80 38 01 00 in
  // hex.
  auto le32 = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  auto le16 = [](uint16_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
  };
  // The RIFF size leaves out the first 8 bytes of the file: 4 for WAVE, 24 for the format chunk
  // and 8 for the data header make 36, so 10 s of sound gives 80036.
  std::string w = "RIFF" + le32(36 + dataSize) + "WAVE";
  w += "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(8000) + le16(1) + le16(8);
  // Unsigned 8-bit samples have their midpoint at 0x80, so this is silence; zero bytes would be a
  // full negative swing.
  w += "data" + le32(dataSize) + std::string(dataSize, '\x80');
  return w;
}

// SDL's dummy audio driver: a real mixer and device thread, no speakers.
std::unique_ptr<MixerAudioBackend> OpenDummy() {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string why;
  std::unique_ptr<MixerAudioBackend> backend = MixerAudioBackend::Open(&why);
  EXPECT_NE(backend, nullptr) << why;
  return backend;
}

// A sound manager on the mixer with the application's two groups, over clips in a temporary
// content folder. Music loops in these tests: a clip that played out would make a test depend
// on the device thread's pace.
class MixerSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Paths::SetContentRoot(m_content.path());
    Write("theme.wav", Wav(10.0f));
    Write("click.wav", Wav(10.0f));
    Write("broken.wav", "RIFF\x10\0\0\0WAVEjunk that is no format chunk");
    // This file exists and can be found, so its failure has to come from the backend when it tries
    // to decode it.
    Write("foreign.wav", std::string(4000, '\x42'));
    backend = OpenDummy();
    ASSERT_NE(backend, nullptr);
    sounds = std::make_unique<engine::SoundManager>(m_resources, *backend);
    // Music's two agents take channels 0 and 1 and Sound's eight take 2 to 9, which is why the
    // channel scans stop at 10.
    sounds->AddSoundGroup("Music", false, false, 1.0f, 2);
    sounds->AddSoundGroup("Sound", false, false, 1.0f, 8);
    engine::PlaySoundCallbacks callbacks;
    callbacks.failure = [this](int, const std::string& name, PlaySoundErrorCode code,
                               const std::string&, void*) {
      failures.push_back({name, code});
    };
    sounds->SetPlaySoundCallbacks(callbacks);
  }
  // The manager was built on the backend, so it goes first. The backend must be closed before the
  // next test opens one, and the content root is global, so it is put back too.
  void TearDown() override {
    sounds.reset();
    backend.reset();
    engine::Paths::Reset();
  }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(m_content.path() / name, std::ios::binary) << bytes;
  }

  // Asks for the sound and lets its clip arrive; the serial id, 0 when refused.
  int Play(const std::string& file, const char* group, PlaySoundParams params = {}) {
    engine::PlaySoundResult r = sounds->PlaySound("Assets/" + file, group, 0, params);
    // The clip is delivered here; without this Update the request would stay pending and no
    // channel would play.
    m_resources.Update();
    return r.serialId;
  }
  // The mixer channel the manager gave a sound: the manager numbers channels from 0, Music's
  // two agents first.
  int PlayingChannel() const {
    // Finds the lowest busy channel, so with both groups playing it is Music's; -1 means that none
    // is busy.
    for (int ch = 0; ch < 10; ++ch)
      if (backend->IsPlaying(ch)) return ch;
    return -1;
  }

  struct Failure {
    std::string asset;
    PlaySoundErrorCode code;
    // Lets the tests compare whole failure lists with EXPECT_EQ.
    bool operator==(const Failure&) const = default;
  };

  testsupport::TempDir m_content{"mixer-sound"};
  engine::ResourceManager m_resources;
  std::unique_ptr<MixerAudioBackend> backend;
  std::unique_ptr<engine::SoundManager> sounds;
  std::vector<Failure> failures;
};

TEST_F(MixerSoundTest, PlaysAtTheGroupVolumeAndStops) {
  sounds->GetSoundGroup("Music")->SetVolume(0.5f);
  PlaySoundParams params;
  params.loop = true;
  params.volumeInSoundGroup = 0.5f;
  const int id = Play("theme.wav", "Music", params);
  ASSERT_TRUE(sounds->IsPlayingSound(id));
  const int ch = PlayingChannel();
  ASSERT_GE(ch, 0);
  EXPECT_EQ(backend->ChannelVolume(ch), 32);  // 0.5 x 0.5 of full
  EXPECT_EQ(backend->ClipCount(), 1u);

  sounds->StopSound(id);
  EXPECT_FALSE(backend->IsPlaying(ch));
  EXPECT_FALSE(sounds->IsPlayingSound(id));
  EXPECT_TRUE(failures.empty());
}

TEST_F(MixerSoundTest, FadesInAndOutOnTheManagersClock) {
  PlaySoundParams params;
  params.loop = true;
  params.fadeInSeconds = 2.0f;
  const int id = Play("theme.wav", "Music", params);
  const int ch = PlayingChannel();
  ASSERT_GE(ch, 0);
  // Volume of the channel after each step of real time given to the manager.
  std::vector<int> volumes{backend->ChannelVolume(ch)};
  // With a fade-in of 2 s, 1 s gives 64, 2 s gives 128 and the extra 0.5 s stays there. The 1 s
  // fade-out that follows is at 64 after 0.5 s.
  for (float step : {1.0f, 1.0f, 0.5f}) {
    sounds->Update(step);
    volumes.push_back(backend->ChannelVolume(ch));
  }
  sounds->StopSound(id, 1.0f);
  sounds->Update(0.5f);
  volumes.push_back(backend->ChannelVolume(ch));
  EXPECT_EQ(volumes, (std::vector<int>{0, 64, 128, 128, 64}));
  EXPECT_TRUE(backend->IsPlaying(ch));
  // Brings the fade-out to 1.1 s, past its end, and only then is the channel stopped.
  sounds->Update(0.6f);
  EXPECT_FALSE(backend->IsPlaying(ch));
  EXPECT_FALSE(sounds->IsPlayingSound(id));
}

TEST_F(MixerSoundTest, MutingAGroupSilencesItsChannelsOnly) {
  PlaySoundParams loop;
  loop.loop = true;
  Play("theme.wav", "Music", loop);
  const int music = PlayingChannel();
  Play("click.wav", "Sound", loop);
  int sound = -1;
  for (int ch = 0; ch < 10; ++ch)
    if (ch != music && backend->IsPlaying(ch)) sound = ch;
  ASSERT_GE(music, 0);
  ASSERT_GE(sound, 0);

  sounds->GetSoundGroup("Music")->SetMute(true);
  // A step of zero lets the manager apply the mute without any time passing.
  sounds->Update(0.0f);
  EXPECT_EQ(backend->ChannelVolume(music), 0);
  EXPECT_EQ(backend->ChannelVolume(sound), 128);
  EXPECT_TRUE(backend->IsPlaying(music));  // muted, not stopped

  sounds->GetSoundGroup("Music")->SetMute(false);
  sounds->Update(0.0f);
  EXPECT_EQ(backend->ChannelVolume(music), 128);
}

struct BadClipCase {
  const char* name;
  const char* file;
  PlaySoundErrorCode error;
};

void PrintTo(const BadClipCase& c, std::ostream* os) {
  *os << c.name;
}

// MixerSoundTest is already a Test, so the parameter is added with WithParamInterface;
// TestWithParam would bring in a second Test base.
class MixerBadClip : public MixerSoundTest, public testing::WithParamInterface<BadClipCase> {};

TEST_P(MixerBadClip, IsAClearErrorAndTheOtherSoundsPlayOn) {
  const BadClipCase& c = GetParam();
  PlaySoundParams loop;
  loop.loop = true;
  const int music = Play("theme.wav", "Music", loop);
  const int errorsBefore = engine::Log::ErrorCount();

  Play(c.file, "Sound");
  EXPECT_EQ(failures, (std::vector<Failure>{{std::string("Assets/") + c.file, c.error}}));
  EXPECT_GT(engine::Log::ErrorCount(), errorsBefore);
  EXPECT_TRUE(sounds->IsPlayingSound(music));

  // The agent is free again and a good clip plays in the same group.
  const int click = Play("click.wav", "Sound", loop);
  EXPECT_TRUE(sounds->IsPlayingSound(click));
  EXPECT_EQ(failures.size(), 1u);
}

// The missing file fails while loading, before the backend gets a clip; files that exist but
// cannot be decoded are reported as backend failures.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixerBadClip,
    testing::Values(BadClipCase{"Missing", "absent.wav", PlaySoundErrorCode::LoadAssetFailure},
                    BadClipCase{"NoFormatChunk", "broken.wav", PlaySoundErrorCode::BackendFailure},
                    BadClipCase{"NotAWav", "foreign.wav", PlaySoundErrorCode::BackendFailure}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MixerAudioBackend, PlaysEveryShippedSound) {
  std::unique_ptr<MixerAudioBackend> backend = OpenDummy();
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->DriverName(), "dummy");
  const fs::path folder = fs::path(STACKWORKS_SOURCE_DIR) / "content/artres/Sound";
  int channel = 0;
  engine::AudioPlayRequest request;
  // Looping keeps a short clip from ending before IsPlaying is asked.
  request.loop = true;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const engine::SoundAsset clip(entry.path().filename().string(), entry.path(),
                                  fs::file_size(entry.path()), -1.0f);
    EXPECT_TRUE(backend->Play(channel, clip, request)) << entry.path().filename();
    EXPECT_TRUE(backend->IsPlaying(channel)) << entry.path().filename();
    ++channel;
  }
  // Guards against a nearly empty folder, for which the loop would pass with little or nothing
  // checked.
  EXPECT_GE(channel, 6);
  // Each file counts as a clip of its own, so none was dropped or merged with another.
  EXPECT_EQ(backend->ClipCount(), static_cast<size_t>(channel));
}

TEST(MixerAudioBackend, ChannelsGrowOnDemandAndStartPartWay) {
  testsupport::TempDir dir("mixer-channels");
  const fs::path file = dir.path() / "long.wav";
  std::ofstream(file, std::ios::binary) << Wav(4.0f);
  std::unique_ptr<MixerAudioBackend> backend = OpenDummy();
  ASSERT_NE(backend, nullptr);
  const engine::SoundAsset clip("long.wav", file, fs::file_size(file), 4.0f);

  engine::AudioPlayRequest request;
  request.loop = true;
  request.volume = 0.25f;
  // Lies past the channels opened at the start, so Play has to add more.
  const int far = MixerAudioBackend::kInitialChannels + 20;
  ASSERT_TRUE(backend->Play(far, clip, request));
  EXPECT_TRUE(backend->IsPlaying(far));
  // 0.25 of 128 is 32, so a channel added later takes the requested volume too.
  EXPECT_EQ(backend->ChannelVolume(far), 32);

  request.startTime = 3.5f;
  ASSERT_TRUE(backend->Play(0, clip, request));
  request.startTime = 99.0f;  // past the end: the last sample
  ASSERT_TRUE(backend->Play(1, clip, request));
  EXPECT_EQ(backend->ClipCount(), 1u);  // decoded once for all three
  backend->Stop(0);
  EXPECT_FALSE(backend->IsPlaying(0));
  EXPECT_TRUE(backend->IsPlaying(far));
  // Numbers that name no channel in use are answered with false, even while other channels play.
  EXPECT_FALSE(backend->IsPlaying(-1));
  EXPECT_FALSE(backend->IsPlaying(1000));
}

TEST(MixerAudioBackend, OnlyOneIsOpenAtATime) {
  std::unique_ptr<MixerAudioBackend> first = OpenDummy();
  ASSERT_NE(first, nullptr);
  std::string why;
  // Refused while first is alive. After the reset below a new one opens, so destroying a backend
  // is what frees the place.
  EXPECT_EQ(MixerAudioBackend::Open(&why), nullptr);
  EXPECT_THAT(why, testing::HasSubstr("already open"));
  first.reset();
  EXPECT_NE(OpenDummy(), nullptr);
}

}  // namespace
