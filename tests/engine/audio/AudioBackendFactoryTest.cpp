/*
 * Checks how the audio output is picked and what happens when the pick cannot be opened. Choose is
 * run over a table in which the option, the environment text, the setting text and the windowed
 * flag are consulted in that order. Create is then asked for a mixer with no usable driver, and a
 * whole Application is built in both modes to see which backend it holds. The environment
 * variables used here are process-wide, so a change made in one test reaches the next.
 */
#include "engine/audio/AudioBackendFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "engine/app/Application.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/framework/NullAudioBackend.h"
#include "support/TempDir.h"

namespace {

using engine::AudioBackendFactory;
using engine::AudioOutput;

struct ChoiceCase {
  const char* name;
  AudioOutput option;
  const char* environment;  // null: unset
  const char* setting;
  bool windowed;
  AudioOutput chosen;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
  *os << c.name;
}

class AudioChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(AudioChoice, FirstSwitchSetWins) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(AudioBackendFactory::Choose(c.option, c.environment, c.setting, c.windowed), c.chosen);
}

constexpr AudioOutput A = AudioOutput::Auto;
constexpr AudioOutput N = AudioOutput::Null;
constexpr AudioOutput M = AudioOutput::Mixer;

// Auto, unset and unknown texts pass the choice on: "loud" and "quiet" are both skipped, so the
// window decides for the mixer. "NULL" in capitals shows that case is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioChoice,
    testing::Values(ChoiceCase{"WindowPlaysTheMixer", A, nullptr, "", true, M},
                    ChoiceCase{"HeadlessIsSilent", A, nullptr, "", false, N},
                    ChoiceCase{"OptionBeatsEverything", N, "mixer", "mixer", true, N},
                    ChoiceCase{"EnvironmentBeatsSetting", A, "NULL", "mixer", true, N},
                    ChoiceCase{"EnvironmentGivesHeadlessSound", A, "mixer", "", false, M},
                    ChoiceCase{"SettingWhenNoEnvironment", A, nullptr, "null", true, N},
                    ChoiceCase{"EnvironmentAutoDefersToSetting", A, "auto", "mixer", false, M},
                    ChoiceCase{"UnknownTextIsSkipped", A, "loud", "quiet", true, M}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioBackendFactory, AMixerWithoutADeviceFallsBackToSilence) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // The count covers the whole process, so only its growth says anything about this call.
  const int warnings = engine::Log::WarningCount();
  std::unique_ptr<engine::IAudioBackend> backend = AudioBackendFactory::Create(AudioOutput::Mixer);
  EXPECT_NE(dynamic_cast<engine::NullAudioBackend*>(backend.get()), nullptr);
  EXPECT_GT(engine::Log::WarningCount(), warnings);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The application picks its output by the same switches: the mixer in a window, the null
// backend headless (the tests' and the simulator's).
TEST(AudioBackendFactory, TheApplicationPlaysTheMixerInAWindow) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::unsetenv(AudioBackendFactory::kEnvironmentVariable);
  // The application, and any mixer it owns, is gone at the end of each round, before the next one
  // is built.
  for (bool windowed : {true, false}) {
    testsupport::TempDir dir("audio-app");
    engine::ApplicationOptions options;
    options.dataDir = dir.path();
    options.consoleLog = false;
    options.headless = !windowed;
    engine::Application app(options);
    engine::IAudioBackend* audio = &app.Audio();
    if (windowed)
      EXPECT_NE(dynamic_cast<engine::MixerAudioBackend*>(audio), nullptr);
    else
      EXPECT_NE(dynamic_cast<engine::NullAudioBackend*>(audio), nullptr);
  }
}

}  // namespace
