/*
 * Settles which audio output to use and builds it. Choose returns a definite option at once, or
 * else hands the environment and setting texts to Explicit, which uses Parse and answers with an
 * empty optional when the next source should decide. Create turns the result into a backend and
 * falls back to NullAudioBackend, so its caller does not have to handle a null pointer.
 */
#include "engine/audio/AudioBackendFactory.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/audio/MixerAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/framework/NullAudioBackend.h"

namespace engine {
namespace {

// The switch's choice, or none when it is unset, "auto" or unknown (warned about).
std::optional<AudioOutput> Explicit(std::string_view text, const char* where) {
  if (text.empty()) return std::nullopt;
  const std::optional<AudioOutput> parsed = AudioBackendFactory::Parse(text);
  if (!parsed) {
    Log::EngineWarning("audio: {} is '{}', not \"mixer\", \"null\" or \"auto\"; ignored", where,
                       text);
    return std::nullopt;
  }
  // "auto" gives way to the next source instead of ending the search: environment "auto" with
  // setting "null" yields Null even in a window.
  if (*parsed == AudioOutput::Auto) return std::nullopt;
  return parsed;
}

}  // namespace

std::optional<AudioOutput> AudioBackendFactory::Parse(std::string_view text) {
  std::string lower(text);
  // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "mixer") return AudioOutput::Mixer;
  if (lower == "null") return AudioOutput::Null;
  if (lower == "auto") return AudioOutput::Auto;
  return std::nullopt;
}

AudioOutput AudioBackendFactory::Choose(AudioOutput option, const char* environment,
                                        std::string_view setting, bool windowed) {
  if (option != AudioOutput::Auto) return option;
  if (auto fromEnvironment = Explicit(environment ? environment : "", kEnvironmentVariable))
    return *fromEnvironment;
  if (auto fromSetting = Explicit(setting, "the setting AudioOutput")) return *fromSetting;
  return windowed ? AudioOutput::Mixer : AudioOutput::Null;
}

std::unique_ptr<IAudioBackend> AudioBackendFactory::Create(AudioOutput output) {
  if (output == AudioOutput::Mixer) {
    std::string why;
    if (std::unique_ptr<MixerAudioBackend> mixer = MixerAudioBackend::Open(&why)) return mixer;
    Log::EngineWarning("audio: {}; the game plays on without sound", why);
  }
  return std::make_unique<NullAudioBackend>();
}

}  // namespace engine
