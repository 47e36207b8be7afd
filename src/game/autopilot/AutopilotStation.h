#pragma once

#include "engine/core/Math.h"

namespace game {

// One place on the map where the autopilot can do something, as it reads it from the running
// game: where to stand and how much there is to do there.
struct AutopilotStation {
  enum class Kind {
    Machine,        // hands out goods (normal machine, or an advanced machine's output)
    ItemReceiver,   // takes goods of `itemType` (item handler input, advanced machine input)
    MoneySource,    // a money pile or a vending machine
    UnlockPoint,    // a position unlock point (gold, or an ad point)
    AreaGoldPoint,  // the advanced half of an area, bought with gold
    AreaItemPoint,  // the normal half of an area, bought with advanced items
    LazyStaff,      // a maker staff member who stopped working until the player comes by
    UpgradePoint,   // vending, HR, manager or coffee upgrade point: standing there opens a form
    GuideArrow,     // the ground below a tutorial arrow bouncing on screen
  };
  enum class Goods { Normal, Advanced };
  // What an unlock adds, best first: more income (a workbench, a goods machine, a station that
  // hires carriers, the coffee that keeps staff in coffee mode working), support for it
  // (manager, vending machine, advanced machine and half), or comfort (rest place, trolley).
  enum class Gain { Income, Support, Comfort };

  Kind kind = Kind::Machine;
  // Position id; the area index for area points; handler position × 100 + seat for staff.
  int id = 0;
  // Area the spot lies in (where carried goods survive).
  int area = 0;
  // Where to stand (world position; only x and z matter).
  engine::Vector3 spot{0.0f};
  // Machine: goods ready; ItemReceiver: goods already waiting in its input; MoneySource: money
  // items on the pile; AreaItemPoint: advanced items still needed.
  int count = 0;
  // Machine: what it hands out; ItemReceiver: what it takes.
  Goods goods = Goods::Normal;
  // ItemReceiver: an advanced machine's input, which turns normal goods into advanced ones.
  bool makesAdvanced = false;
  // ItemReceiver: an item handler whose maker staff all wait for coffee, so goods brought now
  // earn nothing until someone brings it.
  bool stalled = false;
  // ItemReceiver: most goods it keeps waiting (0: no limit known); more are lost.
  int capacity = 0;
  // Unlock and area gold points: gold still to pay (0 for an ad point that can play now).
  // Upgrade points: the next level's price as last read on its form (0: not seen yet, -1: at
  // the last level).
  int price = 0;
  // Unlock and area gold points: what buying it adds, as its tip on the map tells.
  Gain gain = Gain::Income;
  // How close to the spot counts as there (inside the station's trigger volume).
  float arriveRadius = 0.35f;
  // Recently gave up on (no progress there): left alone for a while.
  bool blocked = false;

  bool operator==(const AutopilotStation&) const = default;
};

}  // namespace game
