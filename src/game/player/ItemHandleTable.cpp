#include "game/player/ItemHandleTable.h"

#include <algorithm>
#include <bit>

namespace game {

ItemHandleTable::ItemHandleTable(uint32_t maxEntries) : m_maxEntries(maxEntries) {
  const uint32_t capacity = std::bit_ceil(maxEntries * 2u < 2u ? 2u : maxEntries * 2u);
  m_keys.assign(capacity, kEmpty);
  m_slots.assign(capacity, -1);
  m_mask = capacity - 1;
}

uint32_t ItemHandleTable::Probe(int handle) const {
  uint32_t i = Home(handle);
  // The table is never full (at most half its entries are used), so the probe always stops.
  while (m_keys[i] != kEmpty && m_keys[i] != handle) i = (i + 1) & m_mask;
  return i;
}

int ItemHandleTable::Find(int handle) const {
  if (handle <= 0) return -1;
  const uint32_t i = Probe(handle);
  return m_keys[i] == handle ? m_slots[i] : -1;
}

bool ItemHandleTable::Set(int handle, int slot) {
  if (handle <= 0) return false;
  const uint32_t i = Probe(handle);
  if (m_keys[i] == handle) {
    m_slots[i] = slot;
    return true;
  }
  if (m_size >= m_maxEntries) return false;
  m_keys[i] = handle;
  m_slots[i] = slot;
  ++m_size;
  return true;
}

int ItemHandleTable::Erase(int handle) {
  if (handle <= 0) return -1;
  uint32_t hole = Probe(handle);
  if (m_keys[hole] != handle) return -1;
  const int slot = m_slots[hole];
  --m_size;
  // Shift later entries of the probe run back into the hole when their home allows it, so
  // every remaining entry stays reachable from its home without tombstones.
  uint32_t j = hole;
  for (;;) {
    j = (j + 1) & m_mask;
    if (m_keys[j] == kEmpty) break;
    const uint32_t home = Home(m_keys[j]);
    const bool homeInRun = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (homeInRun) continue;
    m_keys[hole] = m_keys[j];
    m_slots[hole] = m_slots[j];
    hole = j;
  }
  m_keys[hole] = kEmpty;
  m_slots[hole] = -1;
  return slot;
}

void ItemHandleTable::Clear() {
  std::fill(m_keys.begin(), m_keys.end(), kEmpty);
  std::fill(m_slots.begin(), m_slots.end(), -1);
  m_size = 0;
}

}  // namespace game
