#pragma once

#include <optional>
#include <string_view>

namespace ConfigPB {
class Sound;
}  // namespace ConfigPB

namespace engine {
class EntityLogic;
class SoundGroup;
struct PlaySoundParams;
}  // namespace engine

namespace game {

// Sounds and music by sound-table id on the framework's sound manager (GameEntry::Sound()),
// in its two groups "Music" and "Sound".
//
// Music plays one track at a time: asking for the track that is already playing does nothing;
// asking for another fades the current one out and the new one in, over one second each (the
// cross-fade needs a "Music" group of two agents; with one, the new track cuts the old one off).
// A track counts as playing while the sound manager still has it loading or playing, so one
// that has played out, failed to load or was stopped elsewhere may be asked for again.
//
// The player's switches come from the framework settings, "IsEnableMusic" and "IsEnableSound"
// (true when never set), so they hold before the save record is loaded too.
class SoundExtension {
 public:
  static constexpr float FadeVolumeDuration = 1.0f;
  static constexpr const char* GroupMusic = "Music";
  static constexpr const char* GroupSound = "Sound";
  static constexpr int kMusicPriority = 64;
  static constexpr int kSoundPriority = 0;

  // Starts the sound-table row `soundId` (the first row with that id): a music row in "Music",
  // looping as the row says, at the row's volume, flat, with a one-second fade-in; a sound row
  // in "Sound" with the row's loop flag, volume and spatial blend. Returns the sound's serial id,
  // or none when the id is not in the table, its switch is off, the music is already playing,
  // or the sound manager refuses it. With a `bindingEntity` the sound is where that entity is
  // and moves with it while it plays (by entity id, so an entity hidden first leaves the sound
  // where it was last). `userData` goes with the sound to the sound manager's callbacks.
  static std::optional<int> PlaySound(int soundId,
                                      const engine::EntityLogic* bindingEntity = nullptr,
                                      void* userData = nullptr);
  // Stops the current music with a one-second fade-out and forgets it.
  static void StopMusic();

  // Mutes or unmutes the "Music" group, only while music is switched on (as around an
  // interstitial ad): the end of an ad never turns on music the player switched off.
  static void MuteMusic(bool mute);
  static void MuteSound(bool mute);
  // On the named group; an empty or unknown name logs a warning and changes nothing.
  static void Mute(std::string_view groupName, bool mute);
  // True for an empty or unknown group name (logged).
  static bool IsMuted(std::string_view groupName);
  // 0 for an empty or unknown group name (logged).
  static float GetVolume(std::string_view groupName);
  // Clamped to 0..1 by the group.
  static void SetVolume(std::string_view groupName, float volume);

  // The music now playing (serial id and sound-table id); none when there is none.
  static std::optional<int> playingMusicSerialId();
  static std::optional<int> playingMusicId();
  // Forgets the music record without stopping anything (a new sound manager, a test).
  static void Reset();

 private:
  static std::optional<int> PlayMusic(const ConfigPB::Sound& row, engine::PlaySoundParams& params,
                                      void* userData);
  static std::optional<int> PlayEffect(const ConfigPB::Sound& row, engine::PlaySoundParams& params,
                                       void* userData);
  static void Bind(const engine::EntityLogic& entity, engine::PlaySoundParams& params);
  // Drops the music record once its sound is no longer loading or playing.
  static void ForgetEndedMusic();
  static engine::SoundGroup* FindGroup(std::string_view groupName);

  static inline std::optional<int> s_playingMusicSerialId;
  static inline std::optional<int> s_playingMusicId;
};

}  // namespace game
