/*
 * Keeps one record per channel, indexed by channel number, in place of real output. Play() fills a
 * record, Update() advances it by real time, and Stop(), Finish() or the clip's end clears its
 * playing flag while the rest stays readable.
 */
#include "engine/framework/NullAudioBackend.h"

#include "engine/framework/SoundAsset.h"

namespace engine {

bool NullAudioBackend::Play(int channel, const SoundAsset& sound, const AudioPlayRequest& request) {
  if (channel < 0) return false;
  // Playing channel 3 first creates records 0 to 3, the lower ones idle. Growth may move the
  // records, so pointers from Channel() must not be kept across it.
  if (static_cast<size_t>(channel) >= m_channels.size()) m_channels.resize(channel + 1);
  ChannelState& c = m_channels[channel];
  c.playing = true;
  c.assetName = sound.Name();
  c.file = sound.Path();
  c.loop = request.loop;
  c.volume = request.volume;
  c.spatialBlend = request.spatialBlend;
  c.startTime = request.startTime;
  // Counting from the start offset makes a 10 s clip started at 4 s end after 6 s.
  c.position = request.startTime;
  c.length = sound.LengthSeconds();
  c.worldPosition = request.position;
  ++c.playCount;
  ++m_playCount;
  return true;
}

void NullAudioBackend::SetPosition(int channel, const Vector3& position) {
  if (ChannelState* c = Find(channel)) c->worldPosition = position;
}

NullAudioBackend::ChannelState* NullAudioBackend::Find(int channel) {
  if (channel < 0 || static_cast<size_t>(channel) >= m_channels.size()) return nullptr;
  return &m_channels[channel];
}

const NullAudioBackend::ChannelState* NullAudioBackend::Channel(int channel) const {
  return const_cast<NullAudioBackend*>(this)->Find(channel);
}

void NullAudioBackend::Stop(int channel) {
  ChannelState* c = Find(channel);
  // Only a playing channel counts as a stop; clips that end in Update() or Finish() are not
  // counted.
  if (!c || !c->playing) return;
  c->playing = false;
  ++m_stopCount;
}

void NullAudioBackend::SetVolume(int channel, float volume) {
  if (ChannelState* c = Find(channel)) c->volume = volume;
}

bool NullAudioBackend::IsPlaying(int channel) const {
  const ChannelState* c = Channel(channel);
  return c && c->playing;
}

void NullAudioBackend::Update(float realDt) {
  for (ChannelState& c : m_channels) {
    if (!c.playing) continue;
    c.position += realDt;
    // A looping clip's position is not wrapped, so it can exceed the length.
    if (c.loop || c.length < 0.0f) continue;
    if (c.position >= c.length) c.playing = false;
  }
}

std::vector<int> NullAudioBackend::PlayingChannels() const {
  std::vector<int> playing;
  for (size_t i = 0; i < m_channels.size(); ++i)
    if (m_channels[i].playing) playing.push_back(static_cast<int>(i));
  return playing;
}

void NullAudioBackend::Finish(int channel) {
  if (ChannelState* c = Find(channel)) c->playing = false;
}

}  // namespace engine
