#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/PlaySoundParams.h"
#include "engine/framework/ResourceManager.h"

namespace engine {

class IAudioBackend;

// A named set of sound agents ("Music", "Sound") sharing a mute switch and a volume. Each agent
// plays one sound at a time on its own backend channel. A new sound takes a free agent; when
// none is free it replaces the sound of lowest priority (the oldest among equals), provided
// that sound's priority is lower than the new one's, or equal while the group does not avoid
// same-priority replacement; otherwise it is refused. A sound fading out after a stop is
// replaced before any other. Groups are made and owned by the SoundManager.
//
// The volume a playing sound has on its channel is the group's volume times the sound's own
// volume within the group times its fade, and zero while the group is muted.
class SoundGroup {
 public:
  SoundGroup(std::string name, bool avoidBeingReplacedBySamePriority, bool mute, float volume,
             int agentCount, int firstChannel, IAudioBackend& backend);
  SoundGroup(const SoundGroup&) = delete;
  SoundGroup& operator=(const SoundGroup&) = delete;

  const std::string& Name() const { return m_name; }
  bool AvoidBeingReplacedBySamePriority() const { return m_avoidBeingReplacedBySamePriority; }
  void SetAvoidBeingReplacedBySamePriority(bool avoid) {
    m_avoidBeingReplacedBySamePriority = avoid;
  }

  // Mute and volume apply to the sounds already playing at once.
  bool Mute() const { return m_mute; }
  void SetMute(bool mute);
  float Volume() const { return m_volume; }
  // Clamped to 0..1; a non-finite volume is ignored.
  void SetVolume(float volume);

  int AgentCount() const { return static_cast<int>(m_agents.size()); }
  // Agents busy with a sound (loading or playing).
  int BusyAgentCount() const;

 private:
  friend class SoundManager;

  enum class AgentState { Free, Loading, Playing };
  struct Agent {
    int channel = 0;
    AgentState state = AgentState::Free;
    int serialId = 0;
    int priority = 0;
    PlaySoundParams params;
    std::string assetName;
    void* userData = nullptr;
    ResourceManager::LoadId loadId = 0;
    const Asset* asset = nullptr;
    float fade = 1.0f;       // 0..1 factor of the fade in or out
    float fadeSpeed = 0.0f;  // fade change per second: >0 fading in, <0 fading out
    bool stopWhenFaded = false;
    float appliedVolume = -1.0f;  // the volume last given to the backend
    Vector3 position{0.0f};       // where a sound that follows something was last
  };

  // The agent a new sound of this priority may take (free, or to be replaced); null when the
  // sound must be refused.
  Agent* SelectAgent(int priority);
  Agent* FindAgent(int serialId);
  float EffectiveVolume(const Agent& agent) const;
  // Gives the channel the agent's current effective volume when it changed.
  void ApplyVolume(Agent& agent);
  void ApplyVolumes();

  std::string m_name;
  bool m_avoidBeingReplacedBySamePriority;
  bool m_mute;
  float m_volume;
  std::vector<Agent> m_agents;
  IAudioBackend& m_backend;
};

}  // namespace engine
