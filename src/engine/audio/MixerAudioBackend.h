#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/framework/IAudioBackend.h"

struct Mix_Chunk;

namespace engine {

// The audio output of a game in a window: SDL's audio subsystem and SDL_mixer. Every channel
// of the sound manager is a mixer channel; a clip (WAV, or OGG when the mixer has it) is
// decoded once when it first plays and kept for later plays. Volumes are the sound manager's
// effective volumes (group, sound, fade, mute), so fades and mutes reach the speakers as they
// change. Positional sounds play flat.
//
// SDL_mixer is one per process: while one backend is open, Open refuses a second.
class MixerAudioBackend final : public IAudioBackend {
 public:
  static constexpr int kFrequency = 44100;
  static constexpr int kOutputChannels = 2;
  static constexpr int kBufferFrames = 1024;
  static constexpr int kInitialChannels = 16;
  static constexpr int kMaxVolume = 128;  // the mixer's full volume

  // Opens the default audio device (SDL_AUDIODRIVER chooses the driver); null with the reason
  // in `error` when there is no device or the mixer is already open.
  static std::unique_ptr<MixerAudioBackend> Open(std::string* error = nullptr);
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  // False, with one error line naming the file and the decoder's reason, when the clip cannot
  // be decoded (a missing, truncated or foreign file); nothing else changes then.
  bool Play(int channel, const SoundAsset& sound, const AudioPlayRequest& request) override;
  void Stop(int channel) override;
  void SetVolume(int channel, float volume) override;
  bool IsPlaying(int channel) const override;

  // The mixer's volume of the channel, 0..kMaxVolume; -1 for a channel never played.
  int ChannelVolume(int channel) const;
  // Clips decoded so far.
  size_t ClipCount() const { return m_clips.size(); }
  // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
  const std::string& DriverName() const { return m_driver; }

 private:
  MixerAudioBackend() = default;
  // The decoded clip of the file, decoded now when it is the first time; null when it fails.
  Mix_Chunk* Clip(const SoundAsset& sound);
  // The clip itself, or a view of it from `startTime` seconds on, kept for the channel.
  Mix_Chunk* FromTime(int channel, Mix_Chunk* clip, float startTime);
  bool EnsureChannel(int channel);
  static int ToMixerVolume(float volume);

  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
  };
  std::unordered_map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>> m_clips;
  // Per channel: the view a clip started part-way through plays from (its samples belong to
  // the clip), and whether the channel was ever played.
  std::vector<std::unique_ptr<Mix_Chunk>> m_views;
  std::vector<bool> m_used;
  int m_allocated = 0;
  int m_bytesPerSecond = 0;
  int m_bytesPerFrame = 0;
  std::string m_driver;

  static inline bool s_open = false;
};

}  // namespace engine
