#pragma once

namespace game {

// A component under a guide graph's object that sets itself up when that guide starts (the
// tutorial money pile "MoneyPile" of the NewBie guide implements it).
class IGuideStartListener {
 public:
  virtual ~IGuideStartListener() = default;
  virtual void OnGuideStart() = 0;
};

}  // namespace game
