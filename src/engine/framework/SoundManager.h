#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/framework/PlaySoundParams.h"
#include "engine/framework/SoundGroup.h"

namespace engine {

class IAudioBackend;
class ResourceManager;

// Plays sounds by asset name in named groups (see SoundGroup for agents, priorities and
// volumes). PlaySound claims an agent at once and asks the resource manager for the clip; the
// sound starts on the frame the clip arrives (IsLoadingSound until then) and the optional
// PlaySoundCallbacks report that start, or a failure to load or play. Update(realDt), once per
// frame on real time so that a paused game still fades, advances fades and frees agents whose
// clip has played out.
//
// Holds each playing clip as a reference from the resource manager, given back when the sound
// stops. The resource manager and the backend must outlive this manager. Instance() is the
// latest manager created, cleared when it is destroyed.
class SoundManager {
 public:
  SoundManager(ResourceManager& resources, IAudioBackend& backend);
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  static SoundManager* Instance() { return s_instance; }

  // False (logged) for an empty or taken name, or fewer than one agent.
  bool AddSoundGroup(std::string_view name, bool avoidBeingReplacedBySamePriority, bool mute,
                     float volume, int agentCount);
  bool HasSoundGroup(std::string_view name) const { return GetSoundGroup(name) != nullptr; }
  SoundGroup* GetSoundGroup(std::string_view name) const;
  int SoundGroupCount() const { return static_cast<int>(m_groups.size()); }

  // Accepts the sound (a serial id) or refuses it at once: no such group, or no agent it may
  // take. A higher priority wins over a lower one.
  PlaySoundResult PlaySound(std::string_view assetName, std::string_view groupName,
                            int priority = 0, const PlaySoundParams& params = {},
                            void* userData = nullptr);
  // Stops a loading or playing sound; with a fade-out, a playing one goes quiet over that time
  // first. False when the serial id names no such sound.
  bool StopSound(int serialId, float fadeOutSeconds = 0.0f);
  // Stops every sound that is playing (loaded), each with the same fade-out.
  void StopAllLoadedSounds(float fadeOutSeconds = 0.0f);
  // Drops every sound whose clip is still loading.
  void StopAllLoadingSounds();
  bool IsLoadingSound(int serialId) const;
  // True from the start until the sound stops (a fade-out included).
  bool IsPlayingSound(int serialId) const;

  void SetPlaySoundCallbacks(PlaySoundCallbacks callbacks) { m_callbacks = std::move(callbacks); }

  void Update(float realDt);

 private:
  using Agent = SoundGroup::Agent;

  struct Located {
    SoundGroup* group = nullptr;
    Agent* agent = nullptr;
  };
  Located Find(int serialId) const;
  void OnLoaded(int serialId, const Asset* asset);
  void OnLoadFailed(int serialId, const std::string& error);
  void Start(SoundGroup& group, Agent& agent);
  void Fail(SoundGroup& group, Agent& agent, PlaySoundErrorCode code, const std::string& message);
  // Ends whatever the agent does (cancels its load or stops its channel, gives its clip back)
  // and frees it.
  void Release(Agent& agent);
  void UpdateAgent(SoundGroup& group, Agent& agent, float realDt);
  void Follow(Agent& agent);

  ResourceManager& m_resources;
  IAudioBackend& m_backend;
  std::vector<std::unique_ptr<SoundGroup>> m_groups;
  PlaySoundCallbacks m_callbacks;
  int m_nextSerialId = 1;
  int m_nextChannel = 0;

  static inline SoundManager* s_instance = nullptr;
};

}  // namespace engine
