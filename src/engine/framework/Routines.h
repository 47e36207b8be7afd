#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/framework/Routine.h"

namespace engine {

// Names one started routine. Ids are never reused, so a handle to a routine that has ended
// stays harmless: IsRunning says false and Stop does nothing.
struct RoutineHandle {
  uint64_t id = 0;
  bool Valid() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

// Runs routines frame by frame. Every routine belongs to an owner (any object's address);
// owners call StopAll(this) when they go, so no routine outlives what it works on.
//
// Start runs the body at once up to its first co_await; from then on Update resumes it when
// its wait is over, at most once per Update, in the order the routines were started. A routine
// started during an Update is first resumed by the next one.
//
// A routine may stop itself or others (Stop, StopAll) and start new ones from its body. One that
// stops itself goes on to its next co_await and ends there. An exception escaping a body is
// logged and ends that routine only. Ending a routine destroys its coroutine and with it
// everything the body held.
class Routines {
 public:
  Routines() = default;
  ~Routines();
  Routines(const Routines&) = delete;
  Routines& operator=(const Routines&) = delete;

  // An empty routine (moved-from, default-made) is refused with an error and an invalid handle.
  // The returned handle is already not running when the first step ended the routine.
  RoutineHandle Start(const void* owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const void* owner);
  // Stops every routine (application shutdown).
  void StopEverything();
  bool IsRunning(RoutineHandle handle) const;
  // Routines that have not ended yet.
  size_t Count() const;

  // Once per frame: scaledDt drives WaitSeconds, unscaledDt WaitRealSeconds.
  void Update(float scaledDt, float unscaledDt);

 private:
  struct Entry {
    uint64_t id = 0;
    const void* owner = nullptr;
    Routine::Handle handle;
    bool executing = false;      // its body (or its WaitUntil predicate) is on the stack
    bool stopRequested = false;  // ends as soon as it is no longer executing
  };

  Entry* Find(uint64_t id);
  const Entry* Find(uint64_t id) const;
  bool IsWaitOver(size_t index, float scaledDt, float unscaledDt);
  bool CheckPredicate(size_t index, Routine::promise_type& leaf);
  void RunStep(size_t index);
  void AfterStep(size_t index);
  void End(size_t index);
  void ReportError(const Entry& entry, const std::exception_ptr& error) const;
  void CompactIfIdle();

  // Sorted by id (ids only grow); ended entries keep their place until no step is running,
  // so indices stay valid across re-entrant calls.
  std::vector<Entry> m_entries;
  uint64_t m_nextId = 0;
  int m_busy = 0;  // Update, StopAll or a step in progress: no compaction
  size_t m_ended = 0;
  bool m_updating = false;
  bool m_shuttingDown = false;
};

}  // namespace engine
