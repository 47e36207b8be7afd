/*
 * Builds and tears down the small game world that the player tests run in. Table rows are
 * generated in code, then the constructor starts a headless application, connects the game
 * services to it, creates the data tables, fills the scene from a fixture and initialises the
 * player data. Showing the character is a separate step, so a test can change the saved state
 * first. The play manager and the player reference are usable only after that step.
 */
#include "PlayerWorld.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Time.h"
#include "engine/framework/ReferencePool.h"
#include "engine/framework/SceneManager.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTBuff.h"
#include "game/datatable/DTItem.h"
#include "game/datatable/DTItemStack.h"
#include "game/datatable/DTPlayer.h"
#include "game/map/MapComponents.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerComponents.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace playertest {
namespace {

void AddPlayerValue(ConfigPB::Table& table, game::DTPlayer::DTPlayerValueKey key,
                    const std::string& value) {
  ConfigPB::Player* row = table.add_player();
  row->set_key(std::string(game::DTPlayer::KeyName(key)));
  row->set_value(value);
}

// Adds one upgrade track, numbering levels from 0 and row ids from firstId. The coffee track {{2,
// 5}, {3, 0}} with first id 220 gives row 220 at level 0 with value 2 and cost 5, then row 221 at
// level 1 with value 3 and cost 0.
void AddTrack(ConfigPB::Table& table, int area, ConfigPB::BuffEffectType effect, int firstId,
              std::initializer_list<std::pair<int, int>> valueCosts) {
  int level = 0;
  for (const auto& [value, cost] : valueCosts) {
    ConfigPB::Buff* row = table.add_buff();
    row->set_buffid(firstId + level);
    row->set_areaid(area);
    row->set_effecttype(effect);
    row->set_bufflevel(level);
    row->set_buffvalue(value);
    row->set_cost(cost);
    ++level;
  }
}

// One limit serves both goods types; only their spacing differs.
void AddStack(ConfigPB::Table& table, int area, int level, int norMax) {
  ConfigPB::ItemStack* row = table.add_itemstack();
  row->set_area(area);
  row->set_bufflevel(level);
  row->set_normax(norMax);
  row->set_advmax(norMax);
  row->set_norspace(1);
  row->set_advspace(2);
}

}  // namespace

ConfigPB::Table MakePlayerTable() {
  using Key = game::DTPlayer::DTPlayerValueKey;
  ConfigPB::Table table;
  for (Key key : game::DTPlayer::AllKeys()) {
    // Every key gets a row, with 10 as the default, so a key added to the enumeration's list still
    // has a number to read.
    std::string value = "10";
    if (key == Key::EntityPath) value = "Assets/Res/EntityRes/Player";
    if (key == Key::MoveSpeed) value = "500";
    if (key == Key::PlayerGiveItemSpeed) value = "50";
    AddPlayerValue(table, key, value);
  }
  for (int area = 0; area < 2; ++area) {
    table.add_areainfo()->set_areaid(area);
    for (ConfigPB::ItemType type : {ConfigPB::NorItem, ConfigPB::AdvItem, ConfigPB::Money}) {
      ConfigPB::Item* item = table.add_item();
      item->set_areaid(area);
      item->set_itemtype(type);
      // Three entries in the order length, length, height.
      for (float v : {kItemLength, kItemLength, kItemHeight}) item->add_size(v);
    }
  }
  // Last entries carry cost 0 because no further level follows. First ids are at least ten apart,
  // so a track can grow to ten levels before its ids run into the next one.
  AddTrack(table, 0, ConfigPB::BuffEffectLeadingCapacity, 100,
           {{kArea0Capacity, 5}, {kArea0UpgradedCapacity, 0}});
  AddTrack(table, 0, ConfigPB::BuffEffectLeadingCollect, 110, {{200, 0}});
  AddTrack(table, 1, ConfigPB::BuffEffectLeadingCapacity, 200, {{kArea1Capacity, 5}, {8, 0}});
  AddTrack(table, 1, ConfigPB::BuffEffectLeadingCollect, 210, {{150, 0}});
  AddTrack(table, 1, ConfigPB::BuffEffectLeadingCoffee, 220, {{2, 5}, {3, 0}});
  // Each area has a stack row for both of its capacity levels, 0 and 1, so raising capacity still
  // finds a matching layout.
  AddStack(table, 0, 0, 4);
  AddStack(table, 0, 1, 6);
  AddStack(table, 1, 0, 3);
  AddStack(table, 1, 1, 3);
  return table;
}

// The order matters: services come from the application, the scene is reached through those
// services, and component types are registered before the fixture that populates the scene is
// loaded.
PlayerWorld::PlayerWorld() : m_dir("player-world"), m_table(MakePlayerTable()) {
  engine::ApplicationOptions options;
  options.dataDir = m_dir.path();
  options.contentRoot = std::string(STACKWORKS_SOURCE_DIR) + "/content";
  options.consoleLog = false;
  m_app = std::make_unique<engine::Application>(options);
  m_driver = std::make_unique<engine::HeadlessDriver>(*m_app);
  game::GameEntry::InitBuiltinComponents(m_app->Services());
  game::RegisterMapComponents();
  game::RegisterPlayerComponents();

  // The tables are members, so they stay alive for as long as the world does, and they exist
  // before the player data manager initialises.
  m_dtPlayer = std::make_unique<game::DTPlayer>(m_table.player());
  m_dtAreaInfo = std::make_unique<game::DTAreaInfo>(m_table.areainfo());
  m_dtBuff = std::make_unique<game::DTBuff>(m_table.buff());
  m_dtItem = std::make_unique<game::DTItem>(m_table.item());
  m_dtItemStack = std::make_unique<game::DTItemStack>(m_table.itemstack());

  const std::string fixture =
      std::string(STACKWORKS_SOURCE_DIR) + "/tests/game/player/fixtures/TwoAreas.json";
  engine::PrefabLoadResult loaded = engine::Prefab::LoadFile(fixture);
  if (!loaded.prefab) {
    // A fatal assertion cannot be used in a constructor, so the failure is recorded and
    // construction stops early, leaving the player data null.
    ADD_FAILURE() << "fixture " << fixture << " failed to load";
    return;
  }
  game::GameEntry::Scene().PersistentScene().Populate(*loaded.prefab);

  m_playerData = std::make_unique<game::PlayerDataMgr>();
  m_playerData->Init();
}

// Managers shut down while the application still runs, and their objects are freed only after it
// is gone, so scene teardown happens with both still in memory. Either may be null: a test need
// not show a player, and the fixture may fail to load. The global service entries are cleared
// last.
PlayerWorld::~PlayerWorld() {
  if (m_gamePlay) m_gamePlay->UnInit();
  if (m_playerData) m_playerData->UnInit();
  m_app.reset();
  m_gamePlay.reset();
  m_playerData.reset();
  game::GameEntry::Clear();
}

// Call this once per world, because another call would replace the manager without shutting the
// first one down. The character appears some frames after Init, so this polls for up to 10 frames
// and throws if it has not arrived.
game::PlayerEntityLogic& PlayerWorld::ShowPlayer() {
  m_gamePlay = std::make_unique<game::GamePlayMgr>();
  m_gamePlay->Init();
  // Stops at the first frame that has a character, which keeps little time between the show and
  // the test's own waits.
  for (int frame = 0; frame < 10 && !m_gamePlay->GetPlayerEntityLogic(); ++frame) RunFrames(1);
  m_player = m_gamePlay->GetPlayerEntityLogic();
  if (!m_player) throw std::runtime_error("the player character was not shown");
  return *m_player;
}

// The record comes from the shared pool, so whoever receives it last must release it there. Type
// and position are the only fields set here.
game::AreaItemRenderData* PlayerWorld::MakeRecord(ConfigPB::ItemType type,
                                                  const engine::Vector3& pos) {
  auto* record = engine::ReferencePool::Acquire<game::AreaItemRenderData>();
  record->itemType = type;
  record->currPosRot = game::ItemPosRotInfo(pos);
  return record;
}

}  // namespace playertest
