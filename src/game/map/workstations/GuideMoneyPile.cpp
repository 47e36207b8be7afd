/*
 * Splits the unearned starting money over a block of cells and pays it out to whoever stands in
 * it. Init works out the bundles, fills the renderer and leaves the remainder in payout; Update
 * then moves the items, lets payout hand bundles to m_taker and fires the empty event. Init must
 * run first, since without a renderer Update does nothing.
 */
#include "game/map/workstations/GuideMoneyPile.h"

#include <algorithm>

#include "engine/framework/EventPool.h"
#include "engine/framework/ReferencePool.h"
#include "engine/scene/Transform.h"
#include "game/datatable/DTPlayer.h"
#include "game/map/workstations/GuideMoneyPileEmptyEvent.h"
#include "game/map/workstations/WorkstationGrid.h"
#include "game/map/workstations/WorkstationScene.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace game {

GuideMoneyPile::GuideMoneyPile() = default;
GuideMoneyPile::~GuideMoneyPile() = default;

// A bundle's worth comes from the full sum, so earnings cut the number of bundles and not their
// value. 1000 over 60 cells gives 16 each; with 300 earned, the rest of 700 makes 43 bundles and
// 12 overflow. When the sum is below the cell count or there are no cells, no bundle is made and
// the whole rest is overflow.
GuideMoneyPile::Bundles GuideMoneyPile::ComputeBundles(int initMoney, int companyValue,
                                                       int cellCount) {
  Bundles b;
  b.singleMoneyItemValue = cellCount > 0 ? initMoney / cellCount : 0;
  // Only the starting money not yet earned; a player past it gets nothing more.
  const int rest = std::max(0, initMoney - companyValue);
  b.count = b.singleMoneyItemValue > 0 ? std::min(rest / b.singleMoneyItemValue, cellCount) : 0;
  b.moneyOverflowValue = rest - b.count * b.singleMoneyItemValue;
  return b;
}

void GuideMoneyPile::Init() {
  int initMoney = 0;
  if (DTPlayer* table = DTPlayer::Instance()) {
    initMoney = table->GetInt(DTPlayer::DTPlayerValueKey::InitMoney);
  }
  PlayerDataMgr* data = PlayerDataMgr::Instance();
  Init(initMoney, data ? data->NormalDataMgr().GetCompanyValue() : 0);
}

void GuideMoneyPile::Init(int initMoney, int companyValue) {
  itemOutPutPlacePos = transform()->position();
  // A new renderer makes a repeated Init start from an empty pile.
  entityItemsRenderer = std::make_unique<EntityItemsRenderer>(0);
  if (DTPlayer* table = DTPlayer::Instance()) {
    m_pickUpInterval = table->GetTime(DTPlayer::DTPlayerValueKey::PickUpMoneyInterval);
  }
  payout.giveMoneyCount = giveMoneyCount;
  const int X = std::max(0, putCountSize[0]);
  const int Y = std::max(0, putCountSize[1]);
  const int Z = std::max(0, putCountSize[2]);
  const Bundles b = ComputeBundles(initMoney, companyValue, X * Y * Z);
  entityItemsRenderer->ReserveItems(X * Y * Z);
  singleMoneyItemValue = b.singleMoneyItemValue;
  payout.moneyOverflowValue = b.moneyOverflowValue;
  int laid = 0;
  // Fills x, then y, then z, and stops after b.count: 43 bundles in 3 x 5 x 4 cells make two full
  // layers of 15 and 13 in the third.
  for (int iz = 0; iz < Z && laid < b.count; ++iz) {
    for (int iy = 0; iy < Y && laid < b.count; ++iy) {
      for (int ix = 0; ix < X && laid < b.count; ++ix, ++laid) {
        const engine::Vector3 pos =
            itemOutPutPlacePos + engine::Vector3(itemGap.x * ix, itemGap.y * iy, itemGap.z * iz);
        // Each bundle spins once as it is laid out, neighbouring columns in opposite senses.
        const float turn = (ix % 2 == 0 ? 2.0f : -2.0f) * WorkstationGrid::kPi;
        AreaItemRenderData* record =
            WorkstationScene::NewItem(0, ConfigPB::Money, ItemPosRotInfo(pos),
                                      ItemPosRotInfo(pos, engine::Vector3(0.0f, turn, 0.0f)));
        entityItemsRenderer->PushItemRenderData(record);
      }
    }
  }
}

void GuideMoneyPile::SetPlayerEntityLogic(PlayerEntityLogic* player) {
  playerEntityLogic = player;
  bHasPlayerEntityLogic = player != nullptr;
  // m_taker points at this member; a null player clears the taker, whoever it was.
  m_playerTaker.Set(player);
  m_taker = player ? &m_playerTaker : nullptr;
}

void GuideMoneyPile::Update(float deltaTime) {
  if (!entityItemsRenderer) return;
  entityItemsRenderer->UpdateItemRenderData(deltaTime);
  const MoneyPayout::Result result =
      payout.Tick(deltaTime, m_pickUpInterval, *entityItemsRenderer, m_taker, singleMoneyItemValue);
  // Also when the last bundle left exactly at the end of a tick: no later tick would run on the
  // empty pile, and the tutorial would wait for ever.
  const bool emptied = result == MoneyPayout::Result::Paid &&
                       entityItemsRenderer->GetItemRenderCount(ConfigPB::Money) == 0;
  // An empty pile alone fires nothing; Tick must report it or have paid out the last bundle.
  if (result == MoneyPayout::Result::FoundEmpty || emptied) {
    auto* e = engine::ReferencePool::Acquire<GuideMoneyPileEmptyEvent>();
    GameEntry::Event().FireNow(this, e);
  }
}

}  // namespace game
