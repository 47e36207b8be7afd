/*
 * Plays decoded clips on SDL_mixer channels. Open brings up SDL audio, the device and the
 * per-channel tables, and the destructor takes them down again. Play makes sure the channel
 * exists, fetches or decodes the clip, and then plays either the whole clip or a view that starts
 * part-way into its samples. Clips stay in m_clips until the backend is destroyed, so the views
 * and playing channels that point into their samples remain valid.
 */
#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/framework/SoundAsset.h"

namespace engine {

void MixerAudioBackend::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
  if (chunk) Mix_FreeChunk(chunk);
}

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string* error) {
  auto fail = [error](std::string why) -> std::unique_ptr<MixerAudioBackend> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (s_open) return fail("the audio mixer is already open");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return fail(std::string("SDL audio cannot start: ") + SDL_GetError());
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferFrames) != 0) {
    std::string why = std::string("no audio device opens: ") + Mix_GetError();
    // SDL counts subsystem starts, so the successful start above needs its own quit on this path.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(std::move(why));
  }
  // OGG support is optional: without it an OGG clip fails to decode with a clear message.
  Mix_Init(MIX_INIT_OGG);

  std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
  // Set only after the device has opened, so a failed attempt does not block a later one; the
  // destructor clears it.
  s_open = true;
  int frequency = 0;
  int channels = 0;
  Uint16 format = 0;
  // Byte sizes come from what the device really opened with, which may differ from the constants
  // asked for. With 16-bit stereo at 44100 Hz a frame is 2 * 2 = 4 bytes and a second is 176400
  // bytes.
  Mix_QuerySpec(&frequency, &format, &channels);
  backend->m_bytesPerFrame =
      std::max(1, static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels);
  backend->m_bytesPerSecond = frequency * backend->m_bytesPerFrame;
  backend->m_allocated = Mix_AllocateChannels(kInitialChannels);
  backend->m_views.resize(backend->m_allocated);
  backend->m_used.resize(backend->m_allocated, false);
  const char* driver = SDL_GetCurrentAudioDriver();
  backend->m_driver = driver ? driver : "";
  Log::EngineInfo("audio: SDL_mixer on driver '{}', {} Hz, {} channels", backend->m_driver,
                  frequency, channels);
  return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
  // Halting comes first because playing channels still read the samples that the next two lines
  // free.
  Mix_HaltChannel(-1);
  m_views.clear();
  m_clips.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s_open = false;
}

int MixerAudioBackend::ToMixerVolume(float volume) {
  // NaN would pass through clamp, and lround has no defined result for it, so non-finite volumes
  // become silence. Otherwise 0.5 gives 64, and 1.5 is clamped to 128.
  if (!std::isfinite(volume)) return 0;
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * kMaxVolume));
}

bool MixerAudioBackend::EnsureChannel(int channel) {
  if (channel < 0) return false;
  if (channel < m_allocated) return true;
  // Grows at least twofold to keep reallocations rare: with 16 allocated, channel 16 asks for 32
  // and channel 40 asks for 41. The tables follow the count the mixer returns, which is why the
  // channel is checked again at the end.
  const int wanted = std::max(channel + 1, m_allocated * 2);
  m_allocated = Mix_AllocateChannels(wanted);
  m_views.resize(m_allocated);
  m_used.resize(m_allocated, false);
  return channel < m_allocated;
}

Mix_Chunk* MixerAudioBackend::Clip(const SoundAsset& sound) {
  const std::string key = sound.Path().string();
  // The stored pointer may be null, which marks a file that failed to decode earlier.
  if (auto it = m_clips.find(key); it != m_clips.end()) return it->second.get();
  Mix_Chunk* chunk = Mix_LoadWAV(key.c_str());
  if (!chunk)
    Log::EngineError("audio: sound '{}' ({}) cannot be decoded: {}", sound.Name(), key,
                     Mix_GetError());
  // A clip that failed is remembered too, so that it is reported once, not on every play.
  m_clips.emplace(key, std::unique_ptr<Mix_Chunk, ChunkDeleter>(chunk));
  return chunk;
}

Mix_Chunk* MixerAudioBackend::FromTime(int channel, Mix_Chunk* clip, float startTime) {
  m_views[channel].reset();
  // Written as a negation so that a NaN start time also plays the whole clip.
  if (!(startTime > 0.0f) || clip->alen == 0) return clip;
  // Rounds down to whole frames: at 176400 bytes a second and 4 bytes a frame, 0.5 seconds is
  // 22050 frames, or offset 88200. A start beyond the end is held to one frame before the end.
  const double frames =
      std::floor(static_cast<double>(startTime) * m_bytesPerSecond / m_bytesPerFrame);
  Uint32 offset = static_cast<Uint32>(
      std::min(frames * m_bytesPerFrame, static_cast<double>(clip->alen - m_bytesPerFrame)));
  // The upper limit need not be a multiple of the frame size; an offset inside a frame would mix
  // up channels and sample bytes.
  offset -= offset % m_bytesPerFrame;
  // Its unique_ptr deletes only this small struct, while the clip's ChunkDeleter is what frees the
  // samples.
  auto view = std::make_unique<Mix_Chunk>();
  view->allocated = 0;  // the samples stay the clip's
  view->abuf = clip->abuf + offset;
  view->alen = clip->alen - offset;
  view->volume = clip->volume;
  m_views[channel] = std::move(view);
  return m_views[channel].get();
}

bool MixerAudioBackend::Play(int channel, const SoundAsset& sound,
                             const AudioPlayRequest& request) {
  if (!EnsureChannel(channel)) {
    Log::EngineError("audio: channel {} cannot be had for '{}'", channel, sound.Name());
    return false;
  }
  Mix_Chunk* clip = Clip(sound);
  // Returning before the halt leaves the channel's current sound playing.
  if (!clip) return false;
  // Halted before its view is replaced: the mixer reads the samples while it plays.
  Mix_HaltChannel(channel);
  Mix_Chunk* chunk = FromTime(channel, clip, request.startTime);
  // Set before playback starts, so the first samples are already at the requested level.
  Mix_Volume(channel, ToMixerVolume(request.volume));
  m_used[channel] = true;
  if (Mix_PlayChannel(channel, chunk, request.loop ? -1 : 0) < 0) {
    Log::EngineError("audio: '{}' cannot play: {}", sound.Name(), Mix_GetError());
    return false;
  }
  return true;
}

void MixerAudioBackend::Stop(int channel) {
  if (channel >= 0 && channel < m_allocated) Mix_HaltChannel(channel);
}

void MixerAudioBackend::SetVolume(int channel, float volume) {
  if (channel >= 0 && channel < m_allocated) Mix_Volume(channel, ToMixerVolume(volume));
}

bool MixerAudioBackend::IsPlaying(int channel) const {
  return channel >= 0 && channel < m_allocated && Mix_Playing(channel) != 0;
}

int MixerAudioBackend::ChannelVolume(int channel) const {
  if (channel < 0 || channel >= m_allocated || !m_used[channel]) return -1;
  // Passing -1 makes Mix_Volume report the volume without changing it.
  return Mix_Volume(channel, -1);
}

}  // namespace engine
