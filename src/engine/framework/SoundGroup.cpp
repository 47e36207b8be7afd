/*
 * Picks which agent of a group plays a new sound and works out how loud each playing agent is. The
 * agents are created once with consecutive channels and the vector is not resized afterwards, so
 * pointers from SelectAgent and FindAgent stay valid. Changes of mute or volume go through
 * ApplyVolumes to the backend.
 */
#include "engine/framework/SoundGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/framework/IAudioBackend.h"

namespace engine {
namespace {
// std::clamp passes NaN through, so the volume setters test for finite values first.
float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

SoundGroup::SoundGroup(std::string name, bool avoidBeingReplacedBySamePriority, bool mute,
                       float volume, int agentCount, int firstChannel, IAudioBackend& backend)
    : m_name(std::move(name)),
      m_avoidBeingReplacedBySamePriority(avoidBeingReplacedBySamePriority),
      m_mute(mute),
      m_volume(std::isfinite(volume) ? Clamp01(volume) : 1.0f),
      m_agents(static_cast<size_t>(std::max(agentCount, 0))),
      m_backend(backend) {
  for (size_t i = 0; i < m_agents.size(); ++i)
    m_agents[i].channel = firstChannel + static_cast<int>(i);
}

void SoundGroup::SetMute(bool mute) {
  m_mute = mute;
  ApplyVolumes();
}

void SoundGroup::SetVolume(float volume) {
  if (!std::isfinite(volume)) return;
  m_volume = Clamp01(volume);
  ApplyVolumes();
}

int SoundGroup::BusyAgentCount() const {
  return static_cast<int>(std::count_if(m_agents.begin(), m_agents.end(), [](const Agent& a) {
    return a.state != AgentState::Free;
  }));
}

SoundGroup::Agent* SoundGroup::SelectAgent(int priority) {
  Agent* lowest = nullptr;
  Agent* fadingOut = nullptr;
  // With priorities 3, 5, 5 all playing, a new 4 replaces the 3, a new 3 does so only if equals
  // may be replaced, and a new 2 is refused.
  for (Agent& a : m_agents) {
    if (a.state == AgentState::Free) return &a;
    if (a.stopWhenFaded && !fadingOut) fadingOut = &a;
    // Serial ids grow with time, so the smaller one is the older sound.
    if (!lowest || a.priority < lowest->priority ||
        (a.priority == lowest->priority && a.serialId < lowest->serialId))
      lowest = &a;
  }
  if (fadingOut) return fadingOut;
  if (!lowest) return nullptr;
  if (lowest->priority < priority) return lowest;
  if (lowest->priority == priority && !m_avoidBeingReplacedBySamePriority) return lowest;
  return nullptr;
}

SoundGroup::Agent* SoundGroup::FindAgent(int serialId) {
  for (Agent& a : m_agents)
    if (a.state != AgentState::Free && a.serialId == serialId) return &a;
  return nullptr;
}

float SoundGroup::EffectiveVolume(const Agent& agent) const {
  // Group 0.5, sound 0.8 and fade 0.5 give 0.2.
  if (m_mute) return 0.0f;
  return Clamp01(m_volume * agent.params.volumeInSoundGroup * agent.fade);
}

void SoundGroup::ApplyVolume(Agent& agent) {
  if (agent.state != AgentState::Playing) return;
  const float volume = EffectiveVolume(agent);
  // A released agent holds -1 here, which no effective volume equals.
  if (volume == agent.appliedVolume) return;
  agent.appliedVolume = volume;
  m_backend.SetVolume(agent.channel, volume);
}

void SoundGroup::ApplyVolumes() {
  for (Agent& a : m_agents) ApplyVolume(a);
}

}  // namespace engine
