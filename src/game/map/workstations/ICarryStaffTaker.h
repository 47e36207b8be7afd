#pragma once

namespace game {

class AreaItemRenderData;

// A carrying staff member at a machine's pick-up point, as the machine hands it goods.
class ICarryStaffTaker {
 public:
  virtual ~ICarryStaffTaker() = default;
  // False while its collect countdown runs or it carries its maximum.
  virtual bool CheckAddItemRenderData() const = 0;
  virtual void AddItemRenderData(AreaItemRenderData* record) = 0;
};

}  // namespace game
