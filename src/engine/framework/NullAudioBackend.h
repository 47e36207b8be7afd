#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/framework/IAudioBackend.h"

namespace engine {

// An audio backend that plays nothing and records what would play, channel by channel, for
// tests and headless runs. A clip of known length (WAV) that does not loop ends when that much
// real time has passed in Update; other clips play until stopped or Finish()ed.
class NullAudioBackend final : public IAudioBackend {
 public:
  struct ChannelState {
    bool playing = false;
    std::string assetName;
    std::filesystem::path file;
    bool loop = false;
    float volume = 0.0f;
    float spatialBlend = 0.0f;
    float startTime = 0.0f;
    float position = 0.0f;  // seconds into the clip
    float length = -1.0f;   // negative when unknown
    int playCount = 0;      // clips started on this channel so far
    Vector3 worldPosition{0.0f};  // where the sound is
  };

  bool Play(int channel, const SoundAsset& sound, const AudioPlayRequest& request) override;
  void Stop(int channel) override;
  void SetVolume(int channel, float volume) override;
  void SetPosition(int channel, const Vector3& position) override;
  bool IsPlaying(int channel) const override;
  void Update(float realDt) override;

  // The channel's record; null for a channel never played.
  const ChannelState* Channel(int channel) const;
  // Channels playing now, in channel order.
  std::vector<int> PlayingChannels() const;
  // Ends the clip on the channel as if it had played out.
  void Finish(int channel);
  int PlayCount() const { return m_playCount; }
  int StopCount() const { return m_stopCount; }

 private:
  ChannelState* Find(int channel);

  std::vector<ChannelState> m_channels;
  int m_playCount = 0;
  int m_stopCount = 0;
};

}  // namespace engine
