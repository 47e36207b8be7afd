#pragma once

#include "engine/scene/Trackable.h"

namespace game {

// What every data manager of the save record offers PlayerDataMgr's save check: whether its
// sub-message changed since the last device save, and whether that change must be written
// without waiting for the save interval (set together with BDirty). Trackable: scripts hold the
// managers by handle, and a manager of an earlier record reads as destroyed.
class IPlayerDataMgr : public engine::Trackable {
 public:
  virtual ~IPlayerDataMgr() = default;

  virtual bool BDirty() const = 0;
  virtual void BDirty(bool value) = 0;
  virtual bool BNowSave() const = 0;
  virtual void BNowSave(bool value) = 0;
};

}  // namespace game
