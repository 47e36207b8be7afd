#pragma once

namespace game {

// What a maker staff member is doing at its seat.
enum class WorkerState : int {
  Working = 0,
  NeedCoffee = 1,
  DrinkCoffee = 2,
  BeLazy = 3,
  StopBeLazy = 4
};

}  // namespace game
