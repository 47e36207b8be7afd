/*
 * Moves money from a pile to a taker in timed bursts that double in size. Without a taker or money
 * it goes idle and leaves the cooldown and burst size as they are.
 */
#include "game/map/workstations/MoneyPayout.h"

#include "game/device/Native.h"
#include "game/map/workstations/IItemTaker.h"
#include "game/player/EntityItemsRenderer.h"

namespace game {

MoneyPayout::Result MoneyPayout::Tick(float deltaTime, float interval, EntityItemsRenderer& pile,
                                      IItemTaker* taker, int singleMoneyValue) {
  if (!taker || pile.GetItemRenderCount(ConfigPB::Money) <= 0) return Result::Idle;
  if (giveMoneyCD > 0.0f) {
    giveMoneyCD -= deltaTime;
    return Result::Waiting;
  }
  giveMoneyCD = interval;
  if (moneyOverflowValue > 0) {
    taker->AddOverflowMoney(moneyOverflowValue);
    moneyOverflowValue = 0;
  }
  Native::Vibrate_PlaySound_interval(kSoundId, kSoundInterval, kVibrateSeconds);
  for (int i = 0; i < giveMoneyCount; ++i) {
    if (pile.GetItemRenderCount(ConfigPB::Money) <= 0) return Result::FoundEmpty;
    taker->AddItemRenderData(pile.PopItemRenderData(ConfigPB::Money, true), singleMoneyValue);
  }
  // Bursts grow 1, 2, 4 and so on up to 64, where this test ends the doubling.
  if (giveMoneyCount < kMaxGiveCount) giveMoneyCount *= 2;
  return Result::Paid;
}

}  // namespace game
