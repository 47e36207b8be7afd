#pragma once

#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace engine {

// How one sound plays within its group. Out-of-range values are clamped; non-finite ones take
// the default.
struct PlaySoundParams {
  bool loop = false;
  float volumeInSoundGroup = 1.0f;  // 0..1, multiplied by the group's volume
  float spatialBlend = 0.0f;        // 0 flat .. 1 fully positional
  float fadeInSeconds = 0.0f;       // the volume rises from 0 over this time once playing
  float time = 0.0f;                // seconds into the clip to start at
  // Where the sound is, for a positional sound that follows something (an entity): asked when
  // it starts and once per frame while it plays. Returning false says the followed thing is
  // gone; the sound then stays where it was last. Empty: the sound has no position of its own.
  std::function<bool(Vector3& position)> follow = nullptr;
};

enum class PlaySoundErrorCode {
  None,
  SoundGroupNotExist,       // no group of that name
  IgnoredDueToLowPriority,  // every agent is busy with a sound that may not be replaced
  LoadAssetFailure,         // the asset did not load
  NotASound,                // the asset loaded but is not a .wav/.ogg clip
  BackendFailure,           // the audio output refused to play it
};

// PlaySound's answer: a serial id (positive, increasing across the manager's life) when the
// sound was accepted, else the error and its text.
struct PlaySoundResult {
  int serialId = 0;
  PlaySoundErrorCode error = PlaySoundErrorCode::None;
  std::string message;
  bool Ok() const { return error == PlaySoundErrorCode::None; }
};

// Outcomes that come later than PlaySound: the sound started playing, or could not.
struct PlaySoundCallbacks {
  std::function<void(int serialId, const std::string& assetName, void* userData)> success;
  std::function<void(int serialId, const std::string& assetName, PlaySoundErrorCode error,
                     const std::string& message, void* userData)>
      failure;
};

}  // namespace engine
