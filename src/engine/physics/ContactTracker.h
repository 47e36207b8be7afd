#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace engine {

// Turns the overlapping collider pairs found in each fixed step into Enter / Stay / Exit
// phases. A pair is Enter on its first step, Stay on each following step it is still found, and
// Exit on the first step it is not. Colliders are named by slot index; in a pair, `a` is the
// trigger (or the lower index) and `b` the other collider. Buffers keep their capacity, so a
// step with no more pairs than an earlier one allocates nothing.
class ContactTracker {
 public:
  enum class Kind : uint8_t { Trigger, Collision };

  struct PairEvent {
    ContactPhase phase = ContactPhase::Enter;
    Kind kind = Kind::Trigger;
    uint32_t a = 0;
    uint32_t b = 0;
  };

  // Starts collecting the pairs of a new step.
  void BeginStep() { m_found.clear(); }
  // A pair found in this step; the same pair may be added several times.
  void Add(uint32_t a, uint32_t b, Kind kind) { m_found.push_back(Pair{Key(a, b), kind}); }
  // Compares the pairs found in this step with those of the step before and appends the
  // events, ordered by (a, b), to `out`.
  void EndStep(std::vector<PairEvent>& out);
  // Ends at once every current pair that involves `collider`: appends their Exit events to
  // `out` and forgets them, so that a later step finding the pair again reports Enter.
  void EndPairsOf(uint32_t collider, std::vector<PairEvent>& out);
  // Forgets every pair without events.
  void Clear();

  size_t PairCount() const { return m_current.size(); }

 private:
  struct Pair {
    uint64_t key = 0;
    Kind kind = Kind::Trigger;
    bool operator==(const Pair&) const = default;
    bool operator<(const Pair& o) const { return key != o.key ? key < o.key : kind < o.kind; }
  };

  static uint64_t Key(uint32_t a, uint32_t b) { return (uint64_t{a} << 32) | b; }
  static PairEvent Event(ContactPhase phase, const Pair& pair);

  std::vector<Pair> m_current;  // sorted, unique: the pairs of the last step
  std::vector<Pair> m_found;    // this step's pairs as found
};

}  // namespace engine
