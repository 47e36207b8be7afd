#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/NullAudioBackend.h"
#include "engine/framework/ResourceManager.h"
#include "engine/framework/Routines.h"
#include "engine/framework/SettingStore.h"
#include "engine/framework/SoundManager.h"
#include "engine/host/DesktopHost.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "game/datatable/DataTableComponent.h"
#include "support/TempDir.h"

namespace game {
class PlayerDataMgr;
}  // namespace game

namespace devicetest {

// Sound-table rows of the test table (every other table comes from the shipped content):
//   201 music "theme_a" (loops, volume 0.6)     202 music "theme_b" (loops, volume 0.5)
//   203 music "jingle" (0.25 s, plays once)     204 music whose clip is missing
//   103 sound "hand_over" (volume 0.8)          104 sound "money" (volume 0.8)
//   105 sound "door" (loops, volume 0.5, spatial blend 0.8)
// Clips are 10 s long unless said otherwise.
enum SoundId {
  kThemeA = 201,
  kThemeB = 202,
  kJingle = 203,
  kMissingMusic = 204,
  kHandOver = 103,
  kMoney = 104,
  kDoor = 105,
};

// The engine pieces the device services talk to, owned here and reached by the game through
// GameEntry: a real device.db, the framework settings, the sound manager on the null audio
// output with groups "Music" (two agents) and "Sound" (eight), the desktop host, tweens,
// routines, a web client and a scene. The clock is the simulated one, at 0, moving only with
// Frame().
class DeviceWorld {
 public:
  DeviceWorld();
  ~DeviceWorld();
  DeviceWorld(const DeviceWorld&) = delete;
  DeviceWorld& operator=(const DeviceWorld&) = delete;

  // One frame of `dt` real seconds (scaled by the time scale for game time): loads, sounds,
  // routines, tweens, host answers, then the frame's destroys.
  void Frame(float dt = 1.0f / 60.0f);
  void RunSeconds(float seconds, float dt = 1.0f / 60.0f);

  // Loads (a new) save record, so that the player data exists.
  game::PlayerDataMgr& StartPlayerData();
  void StopPlayerData();

  // Asset names of the clips playing now, sorted; and the channel that plays a clip ("theme_a").
  std::vector<std::string> PlayingClips() const;
  const engine::NullAudioBackend::ChannelState* ChannelOf(const std::string& clip) const;
  int VibrateCalls() const;

  testsupport::TempDir data{"device-data"};
  testsupport::TempDir content{"device-content"};
  engine::DeviceDatabase db{data.path()};
  engine::SettingStore settings{db};
  engine::KeyValueStore keyValues{db};
  engine::EventPool events;
  engine::ResourceManager resources;
  engine::NullAudioBackend audio;
  engine::SoundManager sounds{resources, audio};
  engine::TweenManager tweens;
  engine::Routines routines;
  engine::HttpClient web;
  engine::DesktopHost host{data.path()};
  game::DataTableComponent tables{resources, events};
  engine::Scene scene{"DeviceTest"};
  // Entities in a scene of their own, group "Map"; the empty prefab
  // "Assets/Res/EntityRes/MapEmptyEntity" can be shown in it.
  engine::Scene entityScene{"DeviceEntities"};
  engine::ComponentRegistry registry;
  engine::EntityManager entities{events, entityScene, registry};

 private:
  void WriteClips();
  void LoadTable();

  std::unique_ptr<game::PlayerDataMgr> m_playerData;
};

}  // namespace devicetest
