/*
 * Sets up a small game world for the machine tests: tables filled in memory, an application with
 * its services, and marks with their sub-points in the persistent scene. The constructor prepares
 * what every test needs, while rows, marks and player data are added on request. Rows and marks
 * are kept by posId, so a machine's two halves must use the same id. The helper takers and staff
 * hold on to the records they are given and release them to the pool when they are destroyed.
 */
#include "WorkstationWorld.h"

#include <string>

#include "engine/framework/ReferencePool.h"
#include "engine/framework/SceneManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTBuff.h"
#include "game/datatable/DTItem.h"
#include "game/datatable/DTPlayer.h"
#include "game/player/AreaItemRenderData.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace worktest {

Taker::~Taker() {
  for (game::AreaItemRenderData* r : kept) engine::ReferencePool::Release(r);
}

// Counts by item type and adds up the money, then keeps the record so that it is released once, in
// the destructor.
void Taker::AddItemRenderData(game::AreaItemRenderData* record, int moneyValue) {
  ++items[record->itemType];
  gold += moneyValue;
  kept.push_back(record);
}

Staff::~Staff() {
  for (game::AreaItemRenderData* r : kept) engine::ReferencePool::Release(r);
}

void Staff::AddItemRenderData(game::AreaItemRenderData* record) {
  ++got;
  kept.push_back(record);
}

bool Maker::TryMake(float) {
  if (state != game::WorkerState::Working || makeCd > 0.0f) return false;
  makeCd += makeInterval;
  ++made;
  return true;
}

WorkstationWorld::WorkstationWorld() : m_dir("workstation-world") {
  using Key = game::DTPlayer::DTPlayerValueKey;
  // Each key the player table knows gets a row, with "10" as the default, and a few are overridden
  // below. A newly added key is thus covered without a change here.
  for (Key key : game::DTPlayer::AllKeys()) {
    std::string value = "10";
    if (key == Key::PickUpMoneyInterval || key == Key::MoneyCreateAniTime) value = "100";
    if (key == Key::InitMoney) value = "600";
    if (key == Key::EntityPath) value = "Assets/Res/EntityRes/Player";
    ConfigPB::Player* row = m_table.add_player();
    row->set_key(std::string(game::DTPlayer::KeyName(key)));
    row->set_value(value);
  }
  for (int area = 0; area < 2; ++area) {
    for (ConfigPB::ItemType type : {ConfigPB::NorItem, ConfigPB::AdvItem, ConfigPB::Money}) {
      ConfigPB::Item* item = m_table.add_item();
      item->set_areaid(area);
      item->set_itemtype(type);
      // The third size is the item's height, the same constant the tests multiply to find where a
      // stacked item should sit.
      for (float v : {0.45f, 0.45f, kItemHeight}) item->add_size(v);
    }
  }
  for (int area = 0; area < 2; ++area) m_table.add_areainfo()->set_areaid(area);
  // Two levels of one vending buff in area 0: id 600 with value 7 and id 601 with value 9.
  for (int level = 0; level < 2; ++level) {
    ConfigPB::Buff* row = m_table.add_buff();
    row->set_buffid(600 + level);
    row->set_areaid(0);
    row->set_effecttype(ConfigPB::BuffEffectVending);
    row->set_bufflevel(level);
    row->set_buffvalue(level == 0 ? 7 : 9);
  }
  engine::ApplicationOptions options;
  options.dataDir = m_dir.path();
  options.contentRoot = std::string(STACKWORKS_SOURCE_DIR) + "/content";
  options.consoleLog = false;
  m_app = std::make_unique<engine::Application>(options);
  // Has to come before anything goes through GameEntry, such as the persistent scene in which
  // NewObject creates its objects.
  game::GameEntry::InitBuiltinComponents(m_app->Services());
  // Only these two tables are built for every test; the area and buff tables wait for
  // StartPlayerData.
  m_dtPlayer = std::make_unique<game::DTPlayer>(m_table.player());
  m_dtItem = std::make_unique<game::DTItem>(m_table.item());
}

WorkstationWorld::~WorkstationWorld() {
  // Player data is shut down first, while the application and its services still exist. It is null
  // when the test never called StartPlayerData.
  if (m_playerData) m_playerData->UnInit();
  // The scene goes with the application; its components find no framework left to call.
  game::GameEntry::Clear();
  m_app.reset();
  // The player data object goes before the tables that were built ahead of it.
  m_playerData.reset();
  m_dtBuff.reset();
  m_dtAreaInfo.reset();
  m_dtItem.reset();
  m_dtPlayer.reset();
}

ConfigPB::AreaPos& WorkstationWorld::AddRow(int posId, int area, std::array<int, 3> outXyz,
                                            int pitchSpeedMs) {
  ConfigPB::AreaPos* row = m_table.add_areapos();
  row->set_posid(posId);
  row->set_areaid(area);
  for (int v : outXyz) row->add_outxyz(v);
  row->set_pitchspeed(pitchSpeedMs);
  // The kept pointer stays valid as more rows are added, because a repeated message field in
  // protobuf does not move its elements.
  m_rows[posId] = row;
  return *row;
}

game::PlayerDataMgr& WorkstationWorld::StartPlayerData() {
  // Built on the first call and shared afterwards, so repeated calls return the same manager and
  // Init runs once.
  if (!m_playerData) {
    m_dtAreaInfo = std::make_unique<game::DTAreaInfo>(m_table.areainfo());
    m_dtBuff = std::make_unique<game::DTBuff>(m_table.buff());
    m_playerData = std::make_unique<game::PlayerDataMgr>();
    m_playerData->Init();
  }
  return *m_playerData;
}

engine::GameObject* WorkstationWorld::NewObject(const char* name) {
  return game::GameEntry::Scene().PersistentScene().CreateGameObject(name);
}

game::MapEntityMark& WorkstationWorld::AddMark(int posId, const engine::Vector3& dir,
                                               int staffPoints) {
  engine::GameObject* root = NewObject("mark");
  auto* mark = root->AddComponent<game::MapEntityMark>();
  mark->posId = posId;
  mark->outPutPosGap = engine::Vector3(1.0f, 1.0f, 1.0f);
  for (int t = 0; t < static_cast<int>(game::TransType::Max); ++t) {
    const auto type = static_cast<game::TransType>(t);
    engine::GameObject* sub = game::GameEntry::Scene().PersistentScene().CreateGameObject(
        game::TransTypeName(type), root->transform());
    mark->listTransInfos.push_back({type, sub->transform()});
  }
  mark->listDirInfo.push_back({game::DirType::ItemOutPos, dir});
  // Needed before the GetTrans calls below, and after the point and direction lists are filled.
  mark->BuildMaps();
  mark->GetTrans(game::TransType::ItemOutPutStartPos)
      ->SetPosition(engine::Vector3(0.0f, 2.0f, 0.0f));
  // The origin of the output grid: with a gap of 1, column 1 lies at x = 4, which is why the fill
  // test subtracts 3.
  mark->GetTrans(game::TransType::ItemOutPUtPlacePos)
      ->SetPosition(engine::Vector3(3.0f, 0.0f, 0.0f));
  // Both parents receive the same points, (0, 1, 5), (1, 1, 5) and so on. The y of 1 is there to
  // be noticed: a caller that flattens the position to 0 returns something different. With
  // staffPoints at 0 neither gets a child.
  for (game::TransType parent :
       {game::TransType::ItemMachineGetOutPosParent, game::TransType::MakerStaffPosParent}) {
    for (int i = 0; i < staffPoints; ++i) {
      engine::GameObject* child = game::GameEntry::Scene().PersistentScene().CreateGameObject(
          "point", mark->GetTrans(parent));
      child->transform()->SetPosition(engine::Vector3(static_cast<float>(i), 1.0f, 5.0f));
    }
  }
  m_marks[posId] = mark;
  return *mark;
}

engine::Transform* WorkstationWorld::Sub(int posId, game::TransType type) const {
  // An id without a mark throws from at(), which fails the test at once instead of passing on a
  // null mark.
  return m_marks.at(posId)->GetTrans(type);
}

// Takes a record from the pool and resets it with default poses and no flight. The caller owns it
// and must hand it to a machine or a taker, or release it.
game::AreaItemRenderData* WorkstationWorld::MakeRecord(ConfigPB::ItemType type) {
  auto* record = engine::ReferencePool::Acquire<game::AreaItemRenderData>();
  record->InitData(type, game::AreaItemRenderData::State::Fixed, game::ItemPosRotInfo(),
                   game::ItemPosRotInfo(), 0);
  return record;
}

}  // namespace worktest
