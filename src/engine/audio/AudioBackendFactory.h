#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace engine {

class IAudioBackend;

// Which audio output the application plays through.
enum class AudioOutput {
  Auto,   // the mixer in a window, silence headless (after the switches below)
  Null,   // NullAudioBackend: plays nothing, records what would play
  Mixer,  // MixerAudioBackend: SDL_mixer on the default audio device
};

// Chooses and builds the application's audio output. The switches, first one set wins:
//   1. the application option (ApplicationOptions::audio), when not Auto;
//   2. the environment variable STACKWORKS_AUDIO, "mixer" or "null";
//   3. the setting "AudioOutput" in the settings store, "mixer" or "null";
//   4. the mixer for a game in a window, silence for a headless one.
// A mixer that cannot open (no audio device) gives a warning and silence: the game goes on.
class AudioBackendFactory {
 public:
  static constexpr const char* kEnvironmentVariable = "STACKWORKS_AUDIO";
  static constexpr const char* kSettingKey = "AudioOutput";

  // "mixer", "null" or "auto", any case; none for other text.
  static std::optional<AudioOutput> Parse(std::string_view text);
  // Steps 1 to 4 above; an unknown switch text is skipped with a warning.
  static AudioOutput Choose(AudioOutput option, const char* environment, std::string_view setting,
                            bool windowed);
  // Null or Mixer (Auto counts as Null), falling back to Null when the mixer does not open.
  static std::unique_ptr<IAudioBackend> Create(AudioOutput output);
};

}  // namespace engine
