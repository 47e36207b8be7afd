/*
 * Builds a small, repeatable game environment in temporary folders and drives it by hand. The
 * constructor resets the global clock, language and paths, writes silent clips and an empty
 * prefab, compiles the shipped tables with their sound rows replaced, and then registers the
 * engine pieces with GameEntry. From there a test advances everything through Frame() and reads
 * the outcome from the null audio backend and the host's recorded calls. The destructor undoes the
 * global state, so one world must be gone before the next is made.
 */
#include "DeviceWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/app/EngineServices.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/framework/Localization.h"
#include "game/datatable/TableTool.h"
#include "game/device/Native.h"
#include "game/device/SoundExtension.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace devicetest {
namespace {

namespace fs = std::filesystem;

// A mono 8-bit PCM WAV of the given length at 8000 samples per second.
std::string Wav(float seconds) {
  // One byte per sample makes the byte count equal to the sample count: 0.25 s gives 2000.
  const uint32_t dataSize = static_cast<uint32_t>(seconds * 8000.0f);
  auto le32 = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  auto le16 = [](uint16_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
  };
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36.
  std::string w = "RIFF" + le32(36 + dataSize) + "WAVE";
  w += "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(8000) + le16(1) + le16(8);
  // Unsigned 8-bit samples have their midpoint at 0x80, so the clip is silent.
  w += "data" + le32(dataSize) + std::string(dataSize, '\x80');
  return w;
}

std::string ClipAsset(const std::string& clip) {
  // ChannelOf() compares against this same path, so table rows and lookups must both build it
  // here.
  return "Assets/Sound/" + clip + ".wav";
}

void AddSound(ConfigPB::Table& table, int id, const std::string& clip, bool music, bool loop,
              float volume, float spatialBlend = 0.0f) {
  ConfigPB::Sound* row = table.add_sound();
  row->set_id(id);
  row->set_assetpath(ClipAsset(clip));
  row->set_ismusic(music);
  row->set_isloop(loop);
  row->set_volume(volume);
  row->set_spatialblend(spatialBlend);
}

std::vector<fs::path> ShippedTableFiles() {
  std::vector<fs::path> files;
  for (const auto& entry :
       fs::directory_iterator(fs::path(STACKWORKS_SOURCE_DIR) / "content" / "DataTable"))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // The directory iterator gives no fixed order; sorting keeps the compile order the same on each
  // run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

DeviceWorld::DeviceWorld() {
  engine::Time::Reset(false);
  engine::Localization::Reset();
  engine::Localization::SetSystemLanguageOverride(engine::Language::English);
  engine::Paths::SetContentRoot(content.path());
  WriteClips();
  LoadTable();
  sounds.AddSoundGroup("Music", false, false, 1.0f, 2);
  sounds.AddSoundGroup("Sound", false, false, 1.0f, 8);
  entities.AddEntityGroup("Map", 36000, 16, 36000, 1);

  engine::EngineServices services;
  services.event = &events;
  services.resource = &resources;
  services.setting = &settings;
  services.keyValues = &keyValues;
  services.sound = &sounds;
  services.routines = &routines;
  services.tween = &tweens;
  services.webRequest = &web;
  services.host = &host;
  services.entity = &entities;
  game::GameEntry::InitBuiltinComponents(services);
  game::GameEntry::SetDataTable(&tables);
  // These two keep static state that outlives a world, so it is reset here and again in the
  // destructor.
  game::SoundExtension::Reset();
  game::Native::ResetVibrationGate();
}

DeviceWorld::~DeviceWorld() {
  // The player data is closed first, while GameEntry and the engine members it was started with
  // are still in place.
  StopPlayerData();
  routines.StopEverything();
  tweens.KillEverything();
  game::SoundExtension::Reset();
  game::Native::ResetVibrationGate();
  game::GameEntry::Clear();
  engine::Paths::Reset();
  engine::Localization::Reset();
  engine::Time::Reset(false);
}

void DeviceWorld::WriteClips() {
  fs::create_directories(content / "Sound");
  // "not_shipped" is left out on purpose of this list: the kMissingMusic row needs a path with no
  // file behind it.
  for (const char* clip : {"theme_a", "theme_b", "hand_over", "money", "door"})
    std::ofstream(content / "Sound" / (std::string(clip) + ".wav"), std::ios::binary) << Wav(10.0f);
  std::ofstream(content / "Sound" / "jingle.wav", std::ios::binary) << Wav(0.25f);
  fs::create_directories(content / "Res" / "EntityRes");
  std::ofstream(content / "Res" / "EntityRes" / "MapEmptyEntity.json")
      << R"({"objects": [ {"name": "MapEmptyEntity"} ]})";
}

void DeviceWorld::LoadTable() {
  ConfigPB::Table table;
  std::string error;
  // A failed ASSERT returns from this function only; the constructor carries on, with the test
  // already marked as failed.
  ASSERT_TRUE(game::TableTool::CompileFiles(ShippedTableFiles(), &table, &error)) << error;
  table.clear_sound();
  AddSound(table, kThemeA, "theme_a", true, true, 0.6f);
  AddSound(table, kThemeB, "theme_b", true, true, 0.5f);
  AddSound(table, kJingle, "jingle", true, false, 1.0f);
  AddSound(table, kMissingMusic, "not_shipped", true, true, 1.0f);
  AddSound(table, kHandOver, "hand_over", false, false, 0.8f);
  AddSound(table, kMoney, "money", false, false, 0.8f);
  AddSound(table, kDoor, "door", false, true, 0.5f, 0.8f);
  ASSERT_EQ(tables.InitDataTables(std::move(table), engine::Language::English), "");
}

void DeviceWorld::Frame(float dt) {
  // The clock moves first because the later calls read deltaTime() from it. Destroys come last, so
  // objects destroyed during the updates go in the same frame.
  engine::Time::BeginFrame(dt);
  resources.Update();
  entities.Update(engine::Time::deltaTime(), dt);
  events.Update();
  sounds.Update(dt);
  routines.Update(engine::Time::deltaTime(), dt);
  tweens.Update(engine::Time::deltaTime(), dt);
  host.Update(dt);
  scene.ProcessDestroyed();
  entityScene.ProcessDestroyed();
}

void DeviceWorld::RunSeconds(float seconds, float dt) {
  // Adding 0.5 rounds to the nearest frame count, so 0.6 s at 60 frames per second is 36 frames
  // even if the division falls slightly short.
  const int frames = static_cast<int>(seconds / dt + 0.5f);
  for (int i = 0; i < frames; ++i) Frame(dt);
}

game::PlayerDataMgr& DeviceWorld::StartPlayerData() {
  StopPlayerData();
  m_playerData = std::make_unique<game::PlayerDataMgr>();
  m_playerData->Init();
  return *m_playerData;
}

void DeviceWorld::StopPlayerData() {
  // Does nothing without player data, so StartPlayerData() and the destructor can both call it
  // unconditionally.
  if (m_playerData) m_playerData->UnInit();
  m_playerData.reset();
}

std::vector<std::string> DeviceWorld::PlayingClips() const {
  std::vector<std::string> clips;
  for (int channel : audio.PlayingChannels()) {
    // The stem turns "Assets/Sound/theme_a.wav" into "theme_a". A clip playing on two channels is
    // listed twice.
    const std::string& asset = audio.Channel(channel)->assetName;
    clips.push_back(fs::path(asset).stem().string());
  }
  std::sort(clips.begin(), clips.end());
  return clips;
}

const engine::NullAudioBackend::ChannelState* DeviceWorld::ChannelOf(
    const std::string& clip) const {
  for (int channel : audio.PlayingChannels())
    if (audio.Channel(channel)->assetName == ClipAsset(clip)) return audio.Channel(channel);
  return nullptr;
}

int DeviceWorld::VibrateCalls() const {
  return static_cast<int>(std::count_if(host.Calls().begin(), host.Calls().end(),
                                        [](const auto& call) { return call.method == "Vibrate"; }));
}

}  // namespace devicetest
