#pragma once

#include "PlayerData.pb.h"
#include "game/playerdata/IPlayerDataMgr.h"

namespace game {

// Data manager of the record's guideData: which tutorial guides are finished. Only the
// finished state is saved; which guide runs or waits lives with the guide triggers.
class GuideDataMgr : public IPlayerDataMgr {
 public:
  // Works on `guideData` in place; it must outlive the manager.
  explicit GuideDataMgr(Msg::GuideData& guideData);

  bool IsFinishGuide(Msg::GuideType guideType) const;
  // Appends the type to the finished list and marks the record dirty.
  void FinishGuideType(Msg::GuideType guideType);
  // Forgets every finished guide and asks for a save in the next frame (cheat panel).
  void ClearGuideData();

  const Msg::GuideData& guideData() const { return m_guideData; }

  bool BDirty() const override { return m_bDirty; }
  void BDirty(bool value) override { m_bDirty = value; }
  bool BNowSave() const override { return m_bNowSave; }
  void BNowSave(bool value) override { m_bNowSave = value; }

 private:
  Msg::GuideData& m_guideData;
  bool m_bDirty = false;
  bool m_bNowSave = false;
};

}  // namespace game
