/*
 * Finds what changed between two steps by comparing sorted pair lists. EndStep sorts this step's
 * finds, merges them with the previous list and keeps the result as the base for the next step.
 * EndPairsOf cuts pairs out of that base between steps, leaving it sorted.
 */
#include "engine/physics/ContactTracker.h"

#include <algorithm>

namespace engine {

ContactTracker::PairEvent ContactTracker::Event(ContactPhase phase, const Pair& pair) {
  return PairEvent{phase, pair.kind, static_cast<uint32_t>(pair.key >> 32),
                   static_cast<uint32_t>(pair.key & 0xFFFFFFFFu)};
}

void ContactTracker::EndStep(std::vector<PairEvent>& out) {
  std::sort(m_found.begin(), m_found.end());
  m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());

  // Both lists are sorted: one merge pass gives every phase in pair order.
  auto last = m_current.begin();
  auto now = m_found.begin();
  while (last != m_current.end() || now != m_found.end()) {
    // With (1,2), (1,5) before and (1,5), (2,3) now, this gives Exit (1,2), Stay (1,5), Enter
    // (2,3). Since kind is part of the order, a pair that changes kind gets an Exit and an Enter,
    // not a Stay.
    if (now == m_found.end() || (last != m_current.end() && *last < *now)) {
      out.push_back(Event(ContactPhase::Exit, *last++));
    } else if (last == m_current.end() || *now < *last) {
      out.push_back(Event(ContactPhase::Enter, *now++));
    } else {
      out.push_back(Event(ContactPhase::Stay, *now++));
      ++last;
    }
  }
  m_current.swap(m_found);
  m_found.clear();
}

void ContactTracker::EndPairsOf(uint32_t collider, std::vector<PairEvent>& out) {
  auto involves = [collider](const Pair& p) {
    return static_cast<uint32_t>(p.key >> 32) == collider ||
           static_cast<uint32_t>(p.key & 0xFFFFFFFFu) == collider;
  };
  for (const Pair& pair : m_current) {
    if (involves(pair)) out.push_back(Event(ContactPhase::Exit, pair));
  }
  m_current.erase(std::remove_if(m_current.begin(), m_current.end(), involves), m_current.end());
}

void ContactTracker::Clear() {
  m_current.clear();
  m_found.clear();
}

}  // namespace engine
