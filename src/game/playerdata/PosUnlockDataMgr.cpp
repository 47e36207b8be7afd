/*
 * Keeps unlock progress in a stored protobuf record that it edits in place. CheckRecord vets the
 * record, then the constructor builds two indexes into it, a map from posId to gold entry and a
 * grid of area parts, so those lookups need no list search. Both hold raw pointers to the record's
 * own entries: appending leaves these addresses alone, but removing entries or parsing the record
 * anew would break them. Changes outside the ad-wait section set m_bDirty, and unlocking or
 * locking also fires an event once the record has changed.
 */
#include "game/playerdata/PosUnlockDataMgr.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/framework/EventPool.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DataTableError.h"
#include "game/device/ZebUtility.h"
#include "game/playerdata/AreaUnlockEvent.h"
#include "game/playerdata/LockRestEvent.h"
#include "game/playerdata/PosUnlockEvent.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

template <typename List>
bool Contains(const List& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Counters come from a stored record, which may hold any value: they stop at the ends of the
// int range instead of overflowing, as the gold does.
int32_t SaturatingAdd(int32_t a, int32_t b) {
  // Two int32 values cannot overflow a 64-bit sum: 2147483647 + 1 gives 2147483648 here, which the
  // next test brings back to 2147483647.
  const int64_t sum = int64_t{a} + int64_t{b};
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

int AreaCountFromTable() {
  const DTAreaInfo* table = DTAreaInfo::Instance();
  if (!table) throw DataTableError("PosUnlockDataMgr: the AreaInfo table is not loaded");
  return table->BigAreaCount();
}

}  // namespace

// Returns the first problem found and leaves the record alone. The constructor relies on these
// checks: it indexes the grid with stored area numbers unchecked, and its map keeps one entry per
// posId, so of two gold entries for the same posId only the later would be counted.
std::optional<std::string> PosUnlockDataMgr::CheckRecord(const Msg::PosUnlockData& data,
                                                         int bigAreaCount) {
  std::unordered_set<int> paidPositions;
  for (int i = 0; i < data.listposusegold_size(); ++i) {
    const int posId = data.listposusegold(i).posid();
    if (!paidPositions.insert(posId).second)
      return fmt::format("posUnlockData.listPosUseGold[{}] repeats posId {}", i, posId);
  }
  const auto outOfRange = [bigAreaCount](int area) { return area < 0 || area >= bigAreaCount; };
  for (int i = 0; i < data.listareaunlock_size(); ++i) {
    const int area = data.listareaunlock(i).areaindex();
    if (outOfRange(area))
      return fmt::format(
          "posUnlockData.listAreaUnlock[{}].areaIndex = {} is outside the {} areas (0..{})", i,
          area, bigAreaCount, bigAreaCount - 1);
  }
  for (int i = 0; i < data.listlockrestpos_size(); ++i) {
    const int area = data.listlockrestpos(i);
    if (outOfRange(area))
      return fmt::format("posUnlockData.listLockRestPos[{}] = {} is outside the {} areas (0..{})",
                         i, area, bigAreaCount, bigAreaCount - 1);
  }
  return std::nullopt;
}

PosUnlockDataMgr::PosUnlockDataMgr(Msg::PosUnlockData& posUnlockData)
    : m_posUnlockData(posUnlockData), m_bigAreaCount(AreaCountFromTable()) {
  // The grid needs its full size before the loops below write into it through Cell, which does no
  // bounds check.
  m_arrAreaUnlockInfo.assign(static_cast<size_t>(m_bigAreaCount), AreaCells{nullptr, nullptr});
  for (Msg::OnePosUnlockUsedGold& entry : *m_posUnlockData.mutable_listposusegold())
    m_dicOnePosUnlockUsedGold[entry.posid()] = &entry;
  // A later entry for the same part replaces an earlier one in the grid.
  for (Msg::AreaUnLock& entry : *m_posUnlockData.mutable_listareaunlock())
    Cell(entry.areaindex(), entry.isadvarea()) = &entry;
  // A record from a build with fewer areas grows here and is written back at the next save.
  while (m_posUnlockData.listrestlockaskcount_size() < m_bigAreaCount) {
    // With 2 stored counts and 5 areas this adds three zeros; a list that is already longer keeps
    // its extra counts.
    m_posUnlockData.add_listrestlockaskcount(0);
    m_bDirty = true;
  }
}

void PosUnlockDataMgr::CheckArea(int areaIndex, std::string_view operation) const {
  if (areaIndex < 0 || areaIndex >= m_bigAreaCount)
    throw std::out_of_range(fmt::format("PosUnlockDataMgr::{}: area index {} is outside 0..{}",
                                        operation, areaIndex, m_bigAreaCount - 1));
}

// Tests against the stored list's current size, not the area count, because the two can differ:
// the start-time list grows only in CheckHrPosAdUnlockStartTime, so a valid area may have no slot
// yet and its getters then throw.
void PosUnlockDataMgr::CheckSlot(int areaIndex, int size, std::string_view list,
                                 std::string_view operation) {
  if (areaIndex < 0 || areaIndex >= size)
    throw std::out_of_range(fmt::format("PosUnlockDataMgr::{}: {} has no element {} (it has {})",
                                        operation, list, areaIndex, size));
}

// Returns a reference to the pointer itself so that callers can fill an empty cell. The index is
// not checked here: public methods call CheckArea first, and the constructor counts on
// CheckRecord.
Msg::AreaUnLock*& PosUnlockDataMgr::Cell(int areaIndex, bool bIsAdv) {
  return m_arrAreaUnlockInfo[static_cast<size_t>(areaIndex)][bIsAdv ? 1 : 0];
}

const Msg::AreaUnLock* PosUnlockDataMgr::Cell(int areaIndex, bool bIsAdv) const {
  return m_arrAreaUnlockInfo[static_cast<size_t>(areaIndex)][bIsAdv ? 1 : 0];
}

// Appends without looking for an existing entry, so call it only when the cell is null; otherwise
// the new entry would take over the cell and hide the old one's progress.
Msg::AreaUnLock& PosUnlockDataMgr::AddAreaEntry(int areaIndex, bool bIsAdv) {
  Msg::AreaUnLock* entry = m_posUnlockData.add_listareaunlock();
  entry->set_areaindex(areaIndex);
  entry->set_isadvarea(bIsAdv);
  Cell(areaIndex, bIsAdv) = entry;
  return *entry;
}

// --- positions ---

void PosUnlockDataMgr::UnlockPos(int posId) {
  m_posUnlockData.add_listunlockpos(posId);
  m_bDirty = true;
  auto* e = PosUnlockEvent::Create();
  e->posId = posId;
  GameEntry::Event().Fire(this, e);
}

bool PosUnlockDataMgr::PosIsUnlock(int posId) const {
  return Contains(m_posUnlockData.listunlockpos(), posId);
}

std::vector<int> PosUnlockDataMgr::GetUnLockPos() const {
  const auto& list = m_posUnlockData.listunlockpos();
  return std::vector<int>(list.begin(), list.end());
}

int PosUnlockDataMgr::GetUnLockPosCount() const {
  return m_posUnlockData.listunlockpos_size();
}

void PosUnlockDataMgr::AddPosUseGold(int posId, int addUseGold) {
  auto it = m_dicOnePosUnlockUsedGold.find(posId);
  if (it != m_dicOnePosUnlockUsedGold.end()) {
    it->second->set_usedcount(SaturatingAdd(it->second->usedcount(), addUseGold));
  } else {
    // First payment for this position: the entry goes into the record and the map together, so the
    // next call finds it. Paying 30 and then 20 leaves one entry with 50.
    Msg::OnePosUnlockUsedGold* entry = m_posUnlockData.add_listposusegold();
    entry->set_posid(posId);
    entry->set_usedcount(addUseGold);
    m_dicOnePosUnlockUsedGold.emplace(posId, entry);
  }
  m_bDirty = true;
}

int PosUnlockDataMgr::GetPosUseGold(int posId) const {
  auto it = m_dicOnePosUnlockUsedGold.find(posId);
  return it == m_dicOnePosUnlockUsedGold.end() ? 0 : it->second->usedcount();
}

// --- area parts ---

void PosUnlockDataMgr::AddAreaUnlockUsed(int areaIndex, bool bIsAdv, int count) {
  CheckArea(areaIndex, "AddAreaUnlockUsed");
  // Progress alone does not unlock the part: neither branch sets bisunlock, which is left to
  // UnlockArea.
  if (Msg::AreaUnLock* entry = Cell(areaIndex, bIsAdv))
    entry->set_usedcount(SaturatingAdd(entry->usedcount(), count));
  else
    AddAreaEntry(areaIndex, bIsAdv).set_usedcount(count);
  m_bDirty = true;
}

int PosUnlockDataMgr::GetUnlockAreaUsedCount(int areaIndex, bool bIsAdv) const {
  CheckArea(areaIndex, "GetUnlockAreaUsedCount");
  const Msg::AreaUnLock* entry = Cell(areaIndex, bIsAdv);
  return entry ? entry->usedcount() : 0;
}

void PosUnlockDataMgr::UnlockArea(int areaIndex, bool bIsAdv) {
  CheckArea(areaIndex, "UnlockArea");
  Msg::AreaUnLock* entry = Cell(areaIndex, bIsAdv);
  if (!entry) entry = &AddAreaEntry(areaIndex, bIsAdv);
  entry->set_bisunlock(true);
  m_bDirty = true;
  auto* e = AreaUnlockEvent::Create();
  e->areaIndex = areaIndex;
  e->bAdv = bIsAdv;
  GameEntry::Event().Fire(this, e);
}

bool PosUnlockDataMgr::IsUnlockArea(int areaIndex, bool bIsAdv) const {
  CheckArea(areaIndex, "IsUnlockArea");
  const Msg::AreaUnLock* entry = Cell(areaIndex, bIsAdv);
  return entry && entry->bisunlock();
}

int PosUnlockDataMgr::GetUserMaxUnlockArea() const {
  // Counts down so that the first hit is the highest. Gaps do not matter: areas 0 and 2 unlocked
  // give 2. A result of 0 does not tell whether area 0 is unlocked or none is.
  for (int area = m_bigAreaCount - 1; area >= 0; --area)
    if (const Msg::AreaUnLock* entry = Cell(area, false); entry && entry->bisunlock()) return area;
  return 0;
}

// --- rest places ---

bool PosUnlockDataMgr::RestIsLock(int areaIndex) const {
  return Contains(m_posUnlockData.listlockrestpos(), areaIndex);
}

void PosUnlockDataMgr::LockRestPos(int areaIndex) {
  CheckArea(areaIndex, "LockRestPos");
  // The record changes before the event is fired, so a handler that asks RestIsLock already gets
  // true.
  m_posUnlockData.add_listlockrestpos(areaIndex);
  m_bDirty = true;
  auto* e = LockRestEvent::Create();
  e->areaIndex = areaIndex;
  GameEntry::Event().FireNow(this, e);
}

int PosUnlockDataMgr::GetLockRestAskCount(int areaIndex) const {
  CheckSlot(areaIndex, m_posUnlockData.listrestlockaskcount_size(), "listRestLockAskCount",
            "GetLockRestAskCount");
  return m_posUnlockData.listrestlockaskcount(areaIndex);
}

void PosUnlockDataMgr::AddLockRestAskCount(int areaIndex) {
  CheckSlot(areaIndex, m_posUnlockData.listrestlockaskcount_size(), "listRestLockAskCount",
            "AddLockRestAskCount");
  m_posUnlockData.set_listrestlockaskcount(
      areaIndex, SaturatingAdd(m_posUnlockData.listrestlockaskcount(areaIndex), 1));
  m_bDirty = true;
}

// --- HR station ad-unlock wait ---

void PosUnlockDataMgr::CheckHrPosAdUnlockStartTime(int areaIndex) {
  CheckArea(areaIndex, "CheckHrPosAdUnlockStartTime");
  // Area 3 with an empty list adds four zeros, then only slot 3 gets the current time. A slot that
  // is not 0 is kept, so repeated calls neither restart a running wait nor reopen one finished
  // with the value 1.
  auto& slots = *m_posUnlockData.mutable_listhrposadunlockstarttime();
  while (slots.size() <= areaIndex) slots.Add(0);
  if (slots.Get(areaIndex) == 0) slots.Set(areaIndex, ZebUtility::CurrentUnixMilliseconds());
}

int64_t PosUnlockDataMgr::GetHrPosAdUnlockStartTime(int areaIndex) const {
  CheckSlot(areaIndex, m_posUnlockData.listhrposadunlockstarttime_size(),
            "listHrPosAdUnlockStartTime", "GetHrPosAdUnlockStartTime");
  return m_posUnlockData.listhrposadunlockstarttime(areaIndex);
}

int32_t PosUnlockDataMgr::GetAdHrPosUnlockTimeLeft(int areaIndex) const {
  CheckSlot(areaIndex, m_posUnlockData.listhrposadunlockstarttime_size(),
            "listHrPosAdUnlockStartTime", "GetAdHrPosUnlockTimeLeft");
  // Unsigned subtraction wraps instead of overflowing, whatever value is stored. A start of 1000
  // read at 4500 gives 3500; from 2^31 ms, about 24.9 days, the casts turn the result negative. A
  // finished slot holds 1, so the figure then says nothing about the wait.
  const uint64_t elapsed =
      static_cast<uint64_t>(ZebUtility::CurrentUnixMilliseconds()) -
      static_cast<uint64_t>(m_posUnlockData.listhrposadunlockstarttime(areaIndex));
  return static_cast<int32_t>(static_cast<uint32_t>(elapsed));
}

void PosUnlockDataMgr::FinishAdHrPosUnlockTime(int areaIndex) {
  CheckSlot(areaIndex, m_posUnlockData.listhrposadunlockstarttime_size(),
            "listHrPosAdUnlockStartTime", "FinishAdHrPosUnlockTime");
  m_posUnlockData.set_listhrposadunlockstarttime(areaIndex, 1);
}

}  // namespace game
