#pragma once

namespace game {

class EntityItemsRenderer;
class IItemTaker;

// The accelerating pay-out of a money pile: every PickUpMoneyInterval seconds the player
// standing at it gets the overflow gold at once and then giveMoneyCount money items, a count
// that doubles after each complete tick up to kMaxGiveCount.
class MoneyPayout {
 public:
  static constexpr int kMaxGiveCount = 64;
  static constexpr int kSoundId = 104;
  static constexpr float kSoundInterval = 0.1f;
  static constexpr float kVibrateSeconds = 0.016f;

  enum class Result { Idle, Waiting, Paid, FoundEmpty };

  float giveMoneyCD = 0.0f;
  int giveMoneyCount = 1;
  int moneyOverflowValue = 0;

  // One frame's step. `interval` is the pause between ticks. FoundEmpty: the pile ran out
  // before the tick handed over its full count (the count then stays as it is).
  Result Tick(float deltaTime, float interval, EntityItemsRenderer& pile, IItemTaker* taker,
              int singleMoneyValue);
  // The player left: start again at one item per tick.
  void ResetCount() { giveMoneyCount = 1; }
};

}  // namespace game
