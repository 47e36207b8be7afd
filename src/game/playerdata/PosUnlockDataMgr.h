#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "PlayerData.pb.h"
#include "game/playerdata/IPlayerDataMgr.h"

namespace game {

// Data manager of the record's posUnlockData: unlocked positions, gold paid towards position
// prices, area-part progress, locked rest places, lock-rest offers made and the HR stations'
// ad-unlock waits. It only records; the rules for when something may unlock live with the
// unlock points.
//
// Area indexes run from 0 to BigAreaCount - 1 (the AreaInfo rows); an area operation given an
// index outside that range throws std::out_of_range naming the operation, and changes nothing.
class PosUnlockDataMgr : public IPlayerDataMgr {
 public:
  // Normal part (column 0) and advanced part (column 1) of one area; null: no progress yet.
  using AreaCells = std::array<Msg::AreaUnLock*, 2>;

  // What makes a stored posUnlockData unusable with `bigAreaCount` areas (a posId paid towards
  // twice, an area index out of range), or nothing when it fits.
  static std::optional<std::string> CheckRecord(const Msg::PosUnlockData& posUnlockData,
                                                int bigAreaCount);

  // Indexes the record and pads listRestLockAskCount to BigAreaCount of DTAreaInfo::Instance()
  // (marking the record dirty when it had to). The record must pass CheckRecord;
  // `posUnlockData` must outlive the manager.
  explicit PosUnlockDataMgr(Msg::PosUnlockData& posUnlockData);

  // Positions.
  void UnlockPos(int posId);
  bool PosIsUnlock(int posId) const;
  std::vector<int> GetUnLockPos() const;
  int GetUnLockPosCount() const;
  void AddPosUseGold(int posId, int addUseGold);
  int GetPosUseGold(int posId) const;

  // Area parts (bIsAdv: the advanced part).
  void AddAreaUnlockUsed(int areaIndex, bool bIsAdv, int count);
  int GetUnlockAreaUsedCount(int areaIndex, bool bIsAdv) const;
  void UnlockArea(int areaIndex, bool bIsAdv);
  bool IsUnlockArea(int areaIndex, bool bIsAdv) const;
  // Highest area whose normal part is unlocked; 0 when none is.
  int GetUserMaxUnlockArea() const;

  // Rest places and the lock-rest offer.
  bool RestIsLock(int areaIndex) const;
  void LockRestPos(int areaIndex);
  int GetLockRestAskCount(int areaIndex) const;
  void AddLockRestAskCount(int areaIndex);

  // HR station ad-unlock wait, one slot per area: 0 not begun, 1 completed, otherwise the Unix
  // milliseconds of its start. These change the record without marking it dirty; the values
  // travel with the next save of any manager.
  void CheckHrPosAdUnlockStartTime(int areaIndex);
  int64_t GetHrPosAdUnlockStartTime(int areaIndex) const;
  // Milliseconds elapsed since the wait began (not the time left), as the low 32 bits.
  int32_t GetAdHrPosUnlockTimeLeft(int areaIndex) const;
  void FinishAdHrPosUnlockTime(int areaIndex);

  int BigAreaCount() const { return m_bigAreaCount; }
  const Msg::PosUnlockData& posUnlockData() const { return m_posUnlockData; }
  const std::unordered_map<int, Msg::OnePosUnlockUsedGold*>& dicOnePosUnlockUsedGold() const {
    return m_dicOnePosUnlockUsedGold;
  }
  const std::vector<AreaCells>& arrAreaUnlockInfo() const { return m_arrAreaUnlockInfo; }

  bool BDirty() const override { return m_bDirty; }
  void BDirty(bool value) override { m_bDirty = value; }
  bool BNowSave() const override { return m_bNowSave; }
  void BNowSave(bool value) override { m_bNowSave = value; }

 private:
  void CheckArea(int areaIndex, std::string_view operation) const;
  static void CheckSlot(int areaIndex, int size, std::string_view list, std::string_view operation);
  Msg::AreaUnLock*& Cell(int areaIndex, bool bIsAdv);
  const Msg::AreaUnLock* Cell(int areaIndex, bool bIsAdv) const;
  Msg::AreaUnLock& AddAreaEntry(int areaIndex, bool bIsAdv);

  Msg::PosUnlockData& m_posUnlockData;
  std::unordered_map<int, Msg::OnePosUnlockUsedGold*> m_dicOnePosUnlockUsedGold;
  std::vector<AreaCells> m_arrAreaUnlockInfo;
  int m_bigAreaCount = 0;
  bool m_bDirty = false;
  bool m_bNowSave = false;
};

}  // namespace game
