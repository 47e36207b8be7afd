#pragma once

#include "engine/core/Math.h"

namespace engine {

class SoundAsset;

// How a channel should play a clip.
struct AudioPlayRequest {
  bool loop = false;
  float volume = 1.0f;        // 0..1, the effective volume (group, sound, fade, mute)
  float spatialBlend = 0.0f;  // 0 flat .. 1 fully positional
  float startTime = 0.0f;     // seconds into the clip
  Vector3 position{0.0f};     // where a positional sound is, in world space
};

// What the sound manager needs from an audio output: numbered channels, one clip each. The
// sound manager gives every agent of every group its own channel.
class IAudioBackend {
 public:
  virtual ~IAudioBackend() = default;

  // Starts the clip on the channel, replacing whatever the channel played. False when the
  // clip cannot be played (the channel then stays silent).
  virtual bool Play(int channel, const SoundAsset& sound, const AudioPlayRequest& request) = 0;
  virtual void Stop(int channel) = 0;
  virtual void SetVolume(int channel, float volume) = 0;
  // Moves a positional sound (one that follows its entity).
  virtual void SetPosition(int channel, const Vector3& position) {
    (void)channel;
    (void)position;
  }
  // False once a clip that does not loop has played to its end, and after Stop.
  virtual bool IsPlaying(int channel) const = 0;
  // Once per frame, before the sound manager looks at its channels.
  virtual void Update(float realDt) { (void)realDt; }
};

}  // namespace engine
