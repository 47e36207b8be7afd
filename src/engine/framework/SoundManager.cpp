/*
 * Carries each sound from request to end: PlaySound claims an agent and starts an asset load,
 * OnLoaded or OnLoadFailed finds the agent again by serial id, and Start gives the clip to the
 * backend. Update then advances fades, notices clips that have ended and moves sounds that follow
 * something. Release is the common way back to a free agent, whether a sound is stopped, replaced,
 * failed or played out. An agent's state decides which of its resources Release has to give back.
 */
#include "engine/framework/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/framework/IAudioBackend.h"
#include "engine/framework/ResourceManager.h"
#include "engine/framework/SoundAsset.h"

namespace engine {
namespace {

float FiniteOr(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}

// Non-finite values are replaced before clamping, because std::clamp would return NaN unchanged. A
// volume of 1.5 becomes 1, a NaN volume also 1, and a start time of -2 becomes 0.
PlaySoundParams Sanitized(PlaySoundParams p) {
  p.volumeInSoundGroup = std::clamp(FiniteOr(p.volumeInSoundGroup, 1.0f), 0.0f, 1.0f);
  p.spatialBlend = std::clamp(FiniteOr(p.spatialBlend, 0.0f), 0.0f, 1.0f);
  p.fadeInSeconds = std::max(FiniteOr(p.fadeInSeconds, 0.0f), 0.0f);
  p.time = std::max(FiniteOr(p.time, 0.0f), 0.0f);
  return p;
}

}  // namespace

SoundManager::SoundManager(ResourceManager& resources, IAudioBackend& backend)
    : m_resources(resources), m_backend(backend) {
  s_instance = this;
}

SoundManager::~SoundManager() {
  // The load callbacks capture this, so running loads are cancelled here along with the playing
  // sounds. Release calls the resource manager and the backend, so both must outlive this object.
  for (auto& group : m_groups)
    for (Agent& agent : group->m_agents) Release(agent);
  if (s_instance == this) s_instance = nullptr;
}

bool SoundManager::AddSoundGroup(std::string_view name, bool avoidBeingReplacedBySamePriority,
                                 bool mute, float volume, int agentCount) {
  if (name.empty()) {
    Log::EngineError("AddSoundGroup: a sound group needs a name");
    return false;
  }
  if (HasSoundGroup(name)) {
    Log::EngineError("AddSoundGroup: sound group '{}' already exists", name);
    return false;
  }
  if (agentCount < 1) {
    Log::EngineError("AddSoundGroup: sound group '{}' needs at least one agent, got {}", name,
                     agentCount);
    return false;
  }
  m_groups.push_back(std::make_unique<SoundGroup>(std::string(name),
                                                  avoidBeingReplacedBySamePriority, mute, volume,
                                                  agentCount, m_nextChannel, m_backend));
  // Each group gets its own run of channels: if the next channel is 4, a group of 3 agents takes
  // 4, 5 and 6 and the following group starts at 7.
  m_nextChannel += agentCount;
  return true;
}

SoundGroup* SoundManager::GetSoundGroup(std::string_view name) const {
  for (const auto& group : m_groups)
    if (group->Name() == name) return group.get();
  return nullptr;
}

// A result without an error code means only that an agent was claimed and a load requested. Later
// trouble with the asset or the audio output goes to the failure callback, while the two refusals
// below are reported only through the result.
PlaySoundResult SoundManager::PlaySound(std::string_view assetName, std::string_view groupName,
                                        int priority, const PlaySoundParams& params,
                                        void* userData) {
  SoundGroup* group = GetSoundGroup(groupName);
  if (!group) {
    PlaySoundResult refused{0, PlaySoundErrorCode::SoundGroupNotExist,
                            "Sound group '" + std::string(groupName) + "' does not exist"};
    Log::EngineWarning("PlaySound '{}': {}", assetName, refused.message);
    return refused;
  }
  Agent* agent = group->SelectAgent(priority);
  if (!agent) {
    return {0, PlaySoundErrorCode::IgnoredDueToLowPriority,
            "Sound group '" + group->Name() + "' has no agent for '" + std::string(assetName) +
                "' at priority " + std::to_string(priority)};
  }
  Release(*agent);  // the replaced sound, if any, ends now

  const int serialId = m_nextSerialId++;
  agent->state = SoundGroup::AgentState::Loading;
  agent->serialId = serialId;
  agent->priority = priority;
  agent->params = Sanitized(params);
  agent->assetName.assign(assetName);
  agent->userData = userData;

  LoadAssetCallbacks load;
  // The callbacks hold the serial id and not the agent, because the agent may have been freed or
  // given to another sound by the time the load ends.
  load.success = [this, serialId](const std::string&, const Asset* asset, float, void*) {
    OnLoaded(serialId, asset);
  };
  load.failure = [this, serialId](const std::string&, const std::string& error, void*) {
    OnLoadFailed(serialId, error);
  };
  agent->loadId = m_resources.LoadAsset(assetName, std::move(load));
  return {serialId, PlaySoundErrorCode::None, {}};
}

SoundManager::Located SoundManager::Find(int serialId) const {
  // Zero is what refused requests return and what Release leaves in a free agent, so it must not
  // match a sound.
  if (serialId <= 0) return {};
  for (const auto& group : m_groups)
    if (Agent* agent = group->FindAgent(serialId)) return {group.get(), agent};
  return {};
}

void SoundManager::OnLoaded(int serialId, const Asset* asset) {
  Located at = Find(serialId);
  if (!at.agent || at.agent->state != SoundGroup::AgentState::Loading) {
    m_resources.UnloadAsset(asset);  // nobody waits for it any more
    return;
  }
  // The load is over, so Release must no longer cancel it; from here on it gives back the asset
  // instead.
  at.agent->loadId = 0;
  at.agent->asset = asset;
  // The asset is stored in the agent before this test, so that Fail unloads it through Release.
  if (!asset->AsSound()) {
    Fail(*at.group, *at.agent, PlaySoundErrorCode::NotASound,
         "'" + at.agent->assetName + "' is a " + std::string(AssetKindName(asset->Kind())) +
             " asset, not a sound");
    return;
  }
  Start(*at.group, *at.agent);
}

void SoundManager::OnLoadFailed(int serialId, const std::string& error) {
  Located at = Find(serialId);
  if (!at.agent) return;
  at.agent->loadId = 0;
  Fail(*at.group, *at.agent, PlaySoundErrorCode::LoadAssetFailure, error);
}

void SoundManager::Start(SoundGroup& group, Agent& agent) {
  const PlaySoundParams& p = agent.params;
  // A fade-in of 2 seconds starts at 0 with a speed of 0.5 per second; without one the sound
  // starts at full fade.
  agent.fade = p.fadeInSeconds > 0.0f ? 0.0f : 1.0f;
  agent.fadeSpeed = p.fadeInSeconds > 0.0f ? 1.0f / p.fadeInSeconds : 0.0f;
  agent.stopWhenFaded = false;
  // Asked before the request is built, since the request copies the position. When the target is
  // already gone the sound still plays, but no longer follows.
  if (p.follow && !p.follow(agent.position)) agent.params.follow = nullptr;
  AudioPlayRequest request{p.loop, group.EffectiveVolume(agent), p.spatialBlend, p.time,
                           agent.position};
  // The state is still Loading at this point, so a failure releases the agent without stopping a
  // channel that never started.
  if (!m_backend.Play(agent.channel, *agent.asset->AsSound(), request)) {
    Fail(group, agent, PlaySoundErrorCode::BackendFailure,
         "the audio output cannot play '" + agent.assetName + "'");
    return;
  }
  agent.state = SoundGroup::AgentState::Playing;
  // Remembers what the request already told the backend, so ApplyVolume stays quiet until the
  // volume changes.
  agent.appliedVolume = request.volume;
  if (!m_callbacks.success) return;
  try {
    m_callbacks.success(agent.serialId, agent.assetName, agent.userData);
  } catch (const std::exception& e) {
    Log::EngineError("PlaySound '{}': success callback threw: {}", agent.assetName, e.what());
  }
}

void SoundManager::Fail(SoundGroup& group, Agent& agent, PlaySoundErrorCode code,
                        const std::string& message) {
  // Copied first because Release clears them. Releasing before the callback also means that a
  // PlaySound made from inside it can take this agent.
  const int serialId = agent.serialId;
  const std::string assetName = agent.assetName;
  void* userData = agent.userData;
  Release(agent);
  Log::EngineError("PlaySound '{}' in group '{}' failed: {}", assetName, group.Name(), message);
  if (!m_callbacks.failure) return;
  try {
    m_callbacks.failure(serialId, assetName, code, message, userData);
  } catch (const std::exception& e) {
    Log::EngineError("PlaySound '{}': failure callback threw: {}", assetName, e.what());
  }
}

// Does nothing on a free agent, so callers need not check. It calls neither callback: a sound that
// is stopped or replaced ends without notice. Priority and most of the params keep their old
// values, which PlaySound overwrites on the next claim.
void SoundManager::Release(Agent& agent) {
  if (agent.state == SoundGroup::AgentState::Free) return;
  if (agent.loadId != 0) m_resources.CancelLoad(agent.loadId);
  // The channel is stopped before the asset it plays is handed back.
  if (agent.state == SoundGroup::AgentState::Playing) m_backend.Stop(agent.channel);
  if (agent.asset) m_resources.UnloadAsset(agent.asset);
  agent.state = SoundGroup::AgentState::Free;
  agent.serialId = 0;
  agent.loadId = 0;
  agent.asset = nullptr;
  agent.userData = nullptr;
  agent.assetName.clear();
  agent.fade = 1.0f;
  agent.fadeSpeed = 0.0f;
  agent.stopWhenFaded = false;
  agent.appliedVolume = -1.0f;
  agent.params.follow = nullptr;
  agent.position = Vector3(0.0f);
}

bool SoundManager::StopSound(int serialId, float fadeOutSeconds) {
  Located at = Find(serialId);
  if (!at.agent) return false;
  Agent& agent = *at.agent;
  fadeOutSeconds = FiniteOr(fadeOutSeconds, 0.0f);
  // A sound still loading has nothing to fade and is dropped at once. A NaN or infinite fade time
  // has become 0 above and also stops the sound immediately.
  if (agent.state != SoundGroup::AgentState::Playing || fadeOutSeconds <= 0.0f) {
    Release(agent);
    return true;
  }
  // From wherever the fade stands now down to silence in exactly fadeOutSeconds.
  agent.fadeSpeed = -agent.fade / fadeOutSeconds;
  agent.stopWhenFaded = true;
  return true;
}

void SoundManager::StopAllLoadedSounds(float fadeOutSeconds) {
  for (auto& group : m_groups)
    for (Agent& agent : group->m_agents)
      if (agent.state == SoundGroup::AgentState::Playing) StopSound(agent.serialId, fadeOutSeconds);
}

void SoundManager::StopAllLoadingSounds() {
  for (auto& group : m_groups)
    for (Agent& agent : group->m_agents)
      if (agent.state == SoundGroup::AgentState::Loading) Release(agent);
}

bool SoundManager::IsLoadingSound(int serialId) const {
  Located at = Find(serialId);
  return at.agent && at.agent->state == SoundGroup::AgentState::Loading;
}

bool SoundManager::IsPlayingSound(int serialId) const {
  Located at = Find(serialId);
  return at.agent && at.agent->state == SoundGroup::AgentState::Playing;
}

void SoundManager::Update(float realDt) {
  // A negative step would run fades backwards, so it counts as 0.
  realDt = std::max(FiniteOr(realDt, 0.0f), 0.0f);
  m_backend.Update(realDt);
  for (auto& group : m_groups)
    for (Agent& agent : group->m_agents) UpdateAgent(*group, agent, realDt);
}

void SoundManager::UpdateAgent(SoundGroup& group, Agent& agent, float realDt) {
  if (agent.state != SoundGroup::AgentState::Playing) return;
  if (agent.fadeSpeed != 0.0f) {
    agent.fade = std::clamp(agent.fade + agent.fadeSpeed * realDt, 0.0f, 1.0f);
    // Returns right after the release, since the channel no longer belongs to a sound and must not
    // be polled below.
    if (agent.fade <= 0.0f && agent.stopWhenFaded) {
      Release(agent);
      return;
    }
    if (agent.fade >= 1.0f || agent.fade <= 0.0f) agent.fadeSpeed = 0.0f;
  }
  if (!m_backend.IsPlaying(agent.channel)) {
    Release(agent);  // the clip played out
    return;
  }
  // Runs after the fade step, so the channel gets this frame's value.
  group.ApplyVolume(agent);
  Follow(agent);
}

// A sound bound to something moves with it; once that is gone it stays where it was last.
void SoundManager::Follow(Agent& agent) {
  if (!agent.params.follow) return;
  // The callback writes into a copy, so the last known position survives when it reports the
  // target gone, and an unchanged position can be told apart and not sent to the backend.
  Vector3 now = agent.position;
  if (!agent.params.follow(now)) {
    agent.params.follow = nullptr;
    return;
  }
  if (now == agent.position) return;
  agent.position = now;
  m_backend.SetPosition(agent.channel, now);
}

}  // namespace engine
