#pragma once

#include <cstdint>
#include <vector>

namespace game {

// Fixed-capacity map from item handles (positive ints) to slots of a renderer's dense pose
// arrays. Open addressing with linear probing and backward-shift deletion: no tombstones pile
// up however many handles come and go, and nothing is allocated after construction.
class ItemHandleTable {
 public:
  // Holds up to `maxEntries` live handles (the table itself is twice as large, rounded up to a
  // power of two, so probes stay short).
  explicit ItemHandleTable(uint32_t maxEntries);

  // The slot of `handle`, or -1 when it is not in the table.
  int Find(int handle) const;
  // Adds or updates. False when the handle is not positive or the table is full.
  bool Set(int handle, int slot);
  // Removes the handle; returns the slot it had, or -1 when it was absent.
  int Erase(int handle);
  void Clear();

  uint32_t size() const { return m_size; }
  uint32_t maxEntries() const { return m_maxEntries; }

 private:
  static constexpr int kEmpty = 0;

  // Handles are handed out in increasing order, so their low bits already spread them evenly.
  uint32_t Home(int handle) const { return static_cast<uint32_t>(handle) & m_mask; }
  // Index of the entry holding `handle`, or of the empty entry where the probe stopped.
  uint32_t Probe(int handle) const;

  std::vector<int> m_keys;
  std::vector<int> m_slots;
  uint32_t m_mask = 0;
  uint32_t m_size = 0;
  uint32_t m_maxEntries = 0;
};

}  // namespace game
