/*
 * Schedules routines: Start runs the first step immediately, and later Updates check an entry's
 * innermost wait and resume it once that wait is over. Entries sit in a vector sorted by id and
 * are addressed by index, because bodies, predicates and destructors may call back in and make it
 * grow. Ending a routine only empties its entry, which is erased once m_busy is back at zero. A
 * routine stopped while executing is flagged instead, and ended when its code returns control.
 */
#include "engine/framework/Routines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Frame times add up in float steps: three frames of 0.1 s fall a hair short of 0.3 s.
constexpr double kWaitTolerance = 1e-5;

// Follows child links to the routine that is actually suspended on a wait: if A awaits B and B
// awaits C, the result is C.
Routine::Handle Leaf(Routine::Handle root) {
  while (root.promise().child) root = root.promise().child;
  return root;
}

float SanitizeDt(float dt) {
  return (std::isfinite(dt) && dt > 0.0f) ? dt : 0.0f;
}

// A 0.25 s wait at 0.1 s per frame ends on the third Update; the extra 0.05 s is not carried into
// the next wait, which starts again from zero.
bool TimedWaitOver(Routine::promise_type& p, float dt) {
  p.waited += dt;
  return p.waited + kWaitTolerance >= p.waitSeconds;
}

}  // namespace

Routines::~Routines() {
  // Set first, so that a destructor in a routine's body cannot start new routines while the
  // existing ones are being ended.
  m_shuttingDown = true;
  StopEverything();
}

RoutineHandle Routines::Start(const void* owner, Routine routine) {
  if (!routine.Valid()) {
    Log::EngineError("Routines::Start: the routine for owner {} is empty (moved from?)", owner);
    return {};
  }
  if (m_shuttingDown) {
    Log::EngineWarning("Routines::Start: refused for owner {} while shutting down", owner);
    return {};
  }
  // Ids only grow and entries are appended, which keeps the list sorted for the binary search in
  // Find. Counting starts above 0, which Find treats as no routine.
  const uint64_t id = ++m_nextId;
  m_entries.push_back(Entry{id, owner, routine.Release()});
  RunStep(m_entries.size() - 1);
  CompactIfIdle();
  return RoutineHandle{id};
}

void Routines::Stop(RoutineHandle handle) {
  Entry* entry = Find(handle.id);
  if (!entry || !entry->handle) return;
  if (entry->executing) {
    // A frame must not be destroyed while its own code is on the stack. The body runs on to its
    // next suspension, and AfterStep then ends it.
    entry->stopRequested = true;
    return;
  }
  ++m_busy;
  End(static_cast<size_t>(entry - m_entries.data()));
  --m_busy;
  CompactIfIdle();
}

void Routines::StopAll(const void* owner) {
  ++m_busy;
  // By index: ending a routine may start others (appended) from destructors in its body.
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].owner != owner || !m_entries[i].handle) continue;
    if (m_entries[i].executing) {
      m_entries[i].stopRequested = true;
    } else {
      End(i);
    }
  }
  --m_busy;
  CompactIfIdle();
}

void Routines::StopEverything() {
  ++m_busy;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (!m_entries[i].handle) continue;
    if (m_entries[i].executing) {
      m_entries[i].stopRequested = true;
    } else {
      End(i);
    }
  }
  --m_busy;
  CompactIfIdle();
}

bool Routines::IsRunning(RoutineHandle handle) const {
  const Entry* entry = Find(handle.id);
  return entry && entry->handle && !entry->stopRequested;
}

size_t Routines::Count() const {
  return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) {
    return e.handle && !e.stopRequested;
  }));
}

void Routines::Update(float scaledDt, float unscaledDt) {
  if (m_updating) {
    Log::EngineError("Routines::Update called from inside a routine; ignored");
    return;
  }
  // Negative or non-finite frame times count as zero, so timed waits gain nothing, yet frame waits
  // and predicates still proceed.
  scaledDt = SanitizeDt(scaledDt);
  unscaledDt = SanitizeDt(unscaledDt);
  m_updating = true;
  ++m_busy;
  // Routines started during this pass are appended past `count`: they wait for the next one.
  const size_t count = m_entries.size();
  for (size_t i = 0; i < count; ++i) {
    const Entry& entry = m_entries[i];
    // An executing entry can turn up here when a first step run by Start calls Update; resuming a
    // coroutine that is not suspended is undefined behaviour.
    if (!entry.handle || entry.stopRequested || entry.executing) continue;
    if (IsWaitOver(i, scaledDt, unscaledDt)) RunStep(i);
  }
  --m_busy;
  m_updating = false;
  CompactIfIdle();
}

Routines::Entry* Routines::Find(uint64_t id) {
  return const_cast<Entry*>(static_cast<const Routines*>(this)->Find(id));
}

const Routines::Entry* Routines::Find(uint64_t id) const {
  if (id == 0) return nullptr;
  auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                             [](const Entry& e, uint64_t key) { return e.id < key; });
  return (it != m_entries.end() && it->id == id) ? &*it : nullptr;
}

bool Routines::IsWaitOver(size_t index, float scaledDt, float unscaledDt) {
  Routine::promise_type& leaf = Leaf(m_entries[index].handle).promise();
  switch (leaf.wait) {
    case Routine::WaitKind::ScaledTime:
      return TimedWaitOver(leaf, scaledDt);
    case Routine::WaitKind::RealTime:
      return TimedWaitOver(leaf, unscaledDt);
    case Routine::WaitKind::Until:
      return CheckPredicate(index, leaf);
    case Routine::WaitKind::None:
    case Routine::WaitKind::Frame:
    case Routine::WaitKind::Child:
      break;
  }
  return true;
}

bool Routines::CheckPredicate(size_t index, Routine::promise_type& leaf) {
  // The predicate is the routine's own code: it counts as executing, so it may stop itself.
  m_entries[index].executing = true;
  ++m_busy;
  bool over = false;
  std::exception_ptr error;
  try {
    over = leaf.until();
  } catch (...) {
    error = std::current_exception();
  }
  m_entries[index].executing = false;
  // A throwing predicate ends the whole routine from outside, so no body awaiting it gets a chance
  // to catch the exception.
  if (error) {
    ReportError(m_entries[index], error);
    End(index);
    over = false;
  } else if (m_entries[index].stopRequested) {
    End(index);
    over = false;
  }
  --m_busy;
  return over;
}

void Routines::RunStep(size_t index) {
  // Resume the innermost awaited routine; finished nested routines hand control back upwards.
  Routine::Handle leaf = Leaf(m_entries[index].handle);
  m_entries[index].executing = true;
  ++m_busy;
  leaf.resume();
  // Re-index: the body may have started routines, growing (and moving) the list.
  m_entries[index].executing = false;
  AfterStep(index);
  --m_busy;
}

void Routines::AfterStep(size_t index) {
  Entry& entry = m_entries[index];
  // The entry holds the outermost routine, so a nested routine's exception is reported here only
  // if no awaiting body caught it on the way up.
  if (entry.handle.done()) {
    if (entry.handle.promise().error) ReportError(entry, entry.handle.promise().error);
    End(index);
  } else if (entry.stopRequested) {
    End(index);
  }
}

void Routines::End(size_t index) {
  // Emptied before destruction, so a reentrant Stop finds no handle and cannot destroy the frame
  // twice. Destroying the outermost frame also destroys the nested routines, which are held in the
  // frames awaiting them.
  Routine::Handle handle = std::exchange(m_entries[index].handle, {});
  if (!handle) return;
  ++m_ended;
  // Last: destroying the frame runs the body's destructors, which may call back in here.
  handle.destroy();
}

void Routines::ReportError(const Entry& entry, const std::exception_ptr& error) const {
  std::string what = "unknown exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& ex) {
    what = ex.what();
  } catch (...) {
  }
  Log::EngineError("Routine {} of owner {} ended by an exception: {}", entry.id, entry.owner, what);
}

void Routines::CompactIfIdle() {
  // Erasing shifts indices, so it waits until no loop or step further up the stack still relies on
  // one.
  if (m_busy != 0 || m_ended == 0) return;
  std::erase_if(m_entries, [](const Entry& e) { return !e.handle; });
  m_ended = 0;
}

}  // namespace engine
