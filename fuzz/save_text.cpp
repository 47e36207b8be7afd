// The save record as the game reads it from the device store: the Base64 text under
// "playerData", loaded by PlayerDataMgr::Init against the shipped table (an unusable text is
// kept aside and a new record starts), then played on a little the way a player would (gold,
// upgrades, unlocks, rest places, HR waits), then written back as text, which must read back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/framework/ResourceManager.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DataTableComponent.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PlayerDataText.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "support/FuzzSupport.h"

namespace {

// The engine pieces the save code talks to, on a real device.db in the scratch directory.
struct World : fuzzsupport::DeviceWorld {
  engine::ResourceManager resources;
  game::DataTableComponent tables{resources, events};

  World() {
    if (!fuzzsupport::LoadTableAndReadAll(tables, fuzzsupport::ShippedTable()))
      fuzzsupport::Fail("the shipped table is refused");
  }
};

World& TheWorld() {
  static World* world = new World;  // lives for the process, like the game's
  return *world;
}

void Play(game::PlayerDataMgr& mgr, int areaCount) {
  game::NormalDataMgr& normal = mgr.NormalDataMgr();
  normal.AddGold(1000);
  (void)normal.CostGold(normal.GetGold() / 2 + 1);
  game::BuffDataMgr& buffs = mgr.BuffDataMgr();
  game::PosUnlockDataMgr& positions = mgr.PosUnlockDataMgr();
  for (int area = 0; area < areaCount; ++area) {
    for (int effect = 0; effect < ConfigPB::BuffEffectCollectCoins; ++effect) {
      const auto type = static_cast<ConfigPB::BuffEffectType>(effect);
      (void)buffs.GetUpgradeCost(area, type);
      buffs.UpgradeBuffLevel(area, type);
      (void)buffs.GetCurrActiveBuff(area, type);
    }
    for (bool adv : {false, true}) {
      positions.AddAreaUnlockUsed(area, adv, 7);
      (void)positions.GetUnlockAreaUsedCount(area, adv);
      (void)positions.IsUnlockArea(area, adv);
    }
    (void)positions.RestIsLock(area);
    positions.AddLockRestAskCount(area);
    positions.CheckHrPosAdUnlockStartTime(area);  // the HR station starts its wait first
    (void)positions.GetHrPosAdUnlockStartTime(area);
    (void)positions.GetAdHrPosUnlockTimeLeft(area);
  }
  for (int posId : positions.GetUnLockPos()) {
    positions.AddPosUseGold(posId, 3);
    (void)positions.GetPosUseGold(posId);
  }
  (void)positions.GetUserMaxUnlockArea();
  for (int guide = Msg::GuideType_MIN; guide <= Msg::GuideType_MAX; ++guide)
    (void)mgr.GuideDataMgr().IsFinishGuide(static_cast<Msg::GuideType>(guide));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  (void)TheWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& world = TheWorld();
  world.kv.SetString(game::PlayerDataMgr::kPlayerDataKey, fuzzsupport::AsText(data, size));

  game::PlayerDataMgr mgr;
  mgr.Init();
  Play(mgr, world.tables.DTAreaUnlock()->BigAreaCount());
  const std::string text = game::PlayerDataText::Encode(mgr.playerData());
  Msg::PlayerData reread;
  std::string error;
  if (!game::PlayerDataText::Decode(text, reread, &error))
    fuzzsupport::Fail("a record the game wrote does not read back: " + error);
  mgr.UnInit();

  // The next input starts from an empty store again; the deletes reach the file with the next
  // commit.
  if (!mgr.corruptRecordKey().empty()) world.kv.DeleteKey(mgr.corruptRecordKey());
  world.kv.DeleteKey(game::PlayerDataMgr::kPlayerDataKey);
  return 0;
}
