/*
 * Plays rows of the sound table either as the single current piece of music or as an effect.
 * PlaySound finds the row, prepares the parameters and branches on the row's music flag; each
 * branch checks its own player switch before it asks the sound manager. The serial id and row id
 * of the current music are kept as a pair, which PlayMusic and the two getters first drop when
 * that piece has ended. Mute and volume work on a named group, looked up through FindGroup.
 */
#include "game/device/SoundExtension.h"

#include "PbDataTable.pb.h"
#include "engine/core/Log.h"
#include "engine/framework/EntityLogic.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/SettingStore.h"
#include "engine/framework/SoundManager.h"
#include "game/datatable/DataTableComponent.h"
#include "game/datatable/DataTableExtension.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

// The player's switch under `key`; on when never set (or when there is no settings store).
bool IsEnabled(std::string_view key) {
  const engine::SettingStore* settings = GameEntry::Services().setting;
  return settings == nullptr || settings->GetBool(key, true);
}

const ConfigPB::Sound* FindRow(int soundId) {
  const DataTableComponent* tables = GameEntry::DataTable();
  if (tables == nullptr || !tables->IsTableReady()) {
    engine::Log::Warning("PlaySound {}: the configuration table is not loaded", soundId);
    return nullptr;
  }
  return DataTableExtension::GetRow(tables->Cfgs().sound(), soundId);
}

}  // namespace

std::optional<int> SoundExtension::PlaySound(int soundId, const engine::EntityLogic* bindingEntity,
                                             void* userData) {
  // PlayMusic and PlayEffect use GameEntry::Sound() without a check of their own, so they rely on
  // this one.
  if (GameEntry::Services().sound == nullptr) {
    engine::Log::Warning("PlaySound {}: there is no sound manager", soundId);
    return std::nullopt;
  }
  const ConfigPB::Sound* row = FindRow(soundId);
  if (row == nullptr) return std::nullopt;
  engine::PlaySoundParams params;
  if (bindingEntity != nullptr) Bind(*bindingEntity, params);
  return row->ismusic() ? PlayMusic(*row, params, userData) : PlayEffect(*row, params, userData);
}

// The entity is looked up by id on every frame, never held: one that is hidden or destroyed
// while its sound plays is simply no longer found.
void SoundExtension::Bind(const engine::EntityLogic& entity, engine::PlaySoundParams& params) {
  params.follow = [entityId = entity.Id()](engine::Vector3& position) {
    const engine::EntityManager* entities = GameEntry::Services().entity;
    const engine::EntityLogic* logic = entities ? entities->GetEntity(entityId) : nullptr;
    // On false `position` is left unwritten.
    if (logic == nullptr || logic->CachedTransform() == nullptr) return false;
    position = logic->CachedTransform()->position();
    return true;
  };
}

std::optional<int> SoundExtension::PlayMusic(const ConfigPB::Sound& row,
                                             engine::PlaySoundParams& params, void* userData) {
  if (!IsEnabled(NormalDataMgr::kIsEnableMusicKey)) return std::nullopt;
  // Must come before the comparison below: a piece that played to its end would otherwise still
  // count as current and could not be started again.
  ForgetEndedMusic();
  // An empty result is not always a failure: with row 3 playing, asking for 3 returns nothing and
  // lets it go on, while asking for 5 fades 3 out and starts 5.
  if (s_playingMusicId == row.id()) return std::nullopt;
  StopMusic();
  params.loop = row.isloop();
  params.volumeInSoundGroup = row.volume();
  // The row's spatial blend is used for effects only; music gets zero whatever the row says.
  params.spatialBlend = 0.0f;
  params.fadeInSeconds = FadeVolumeDuration;
  const engine::PlaySoundResult result =
      GameEntry::Sound().PlaySound(row.assetpath(), GroupMusic, kMusicPriority, params, userData);
  // The old music was already stopped and its ids cleared, so a failed start leaves no current
  // music.
  if (!result.Ok()) return std::nullopt;
  s_playingMusicSerialId = result.serialId;
  s_playingMusicId = row.id();
  return result.serialId;
}

std::optional<int> SoundExtension::PlayEffect(const ConfigPB::Sound& row,
                                              engine::PlaySoundParams& params, void* userData) {
  if (!IsEnabled(NormalDataMgr::kIsEnableSoundKey)) return std::nullopt;
  params.loop = row.isloop();
  params.volumeInSoundGroup = row.volume();
  params.spatialBlend = row.spatialblend();
  const engine::PlaySoundResult result =
      GameEntry::Sound().PlaySound(row.assetpath(), GroupSound, kSoundPriority, params, userData);
  if (!result.Ok()) return std::nullopt;
  // Nothing is recorded here for an effect; a caller that wants to stop it later must keep this
  // id.
  return result.serialId;
}

void SoundExtension::StopMusic() {
  if (!s_playingMusicSerialId) return;
  if (engine::SoundManager* sounds = GameEntry::Services().sound)
    sounds->StopSound(*s_playingMusicSerialId, FadeVolumeDuration);
  // The ids are cleared at once, without waiting for the fade-out of FadeVolumeDuration.
  Reset();
}

void SoundExtension::ForgetEndedMusic() {
  const engine::SoundManager* sounds = GameEntry::Services().sound;
  if (!s_playingMusicSerialId || sounds == nullptr) return;
  // A piece whose asset is still loading is not playing yet, so both questions must be answered no
  // before the ids go.
  if (!sounds->IsPlayingSound(*s_playingMusicSerialId) &&
      !sounds->IsLoadingSound(*s_playingMusicSerialId))
    Reset();
}

void SoundExtension::MuteMusic(bool mute) {
  // With the music switch off this returns for mute and unmute alike, leaving the group as it is.
  if (!IsEnabled(NormalDataMgr::kIsEnableMusicKey)) return;
  Mute(GroupMusic, mute);
}

void SoundExtension::MuteSound(bool mute) {
  Mute(GroupSound, mute);
}

engine::SoundGroup* SoundExtension::FindGroup(std::string_view groupName) {
  if (groupName.empty()) {
    engine::Log::Warning("Sound group is invalid.");
    return nullptr;
  }
  engine::SoundManager* sounds = GameEntry::Services().sound;
  engine::SoundGroup* group = sounds ? sounds->GetSoundGroup(groupName) : nullptr;
  if (group == nullptr) engine::Log::Warning("Sound group '{}' is invalid.", groupName);
  return group;
}

void SoundExtension::Mute(std::string_view groupName, bool mute) {
  if (engine::SoundGroup* group = FindGroup(groupName)) group->SetMute(mute);
}

bool SoundExtension::IsMuted(std::string_view groupName) {
  const engine::SoundGroup* group = FindGroup(groupName);
  // A missing group counts as muted, in line with the zero volume GetVolume gives for it.
  return group == nullptr || group->Mute();
}

float SoundExtension::GetVolume(std::string_view groupName) {
  const engine::SoundGroup* group = FindGroup(groupName);
  return group ? group->Volume() : 0.0f;
}

void SoundExtension::SetVolume(std::string_view groupName, float volume) {
  if (engine::SoundGroup* group = FindGroup(groupName)) group->SetVolume(volume);
}

std::optional<int> SoundExtension::playingMusicSerialId() {
  ForgetEndedMusic();
  return s_playingMusicSerialId;
}

std::optional<int> SoundExtension::playingMusicId() {
  ForgetEndedMusic();
  return s_playingMusicId;
}

void SoundExtension::Reset() {
  s_playingMusicSerialId.reset();
  s_playingMusicId.reset();
}

}  // namespace game
