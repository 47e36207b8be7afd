/*
 * Steps tweens held in pooled records that handles name by index and generation. Create takes a
 * record from the free list and appends it to m_active; AdvancePass walks that list and Advance
 * starts, moves and completes each tween. Ending one only marks it dead, which makes its handles
 * stale at once. CompactIfIdle takes dead records off the list and Release recycles them, but only
 * when m_depth is zero, so a loop or callback in progress keeps valid positions and records.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Frame times add up in float steps: ten frames of 0.1 s fall a hair short of 1 s.
constexpr double kTimeTolerance = 1e-5;

struct LiveManager {
  const TweenManager* manager;
  uint64_t serial;
};

// Managers alive right now, so that a handle can tell whether its manager is still there.
std::vector<LiveManager>& LiveManagers() {
  static std::vector<LiveManager> live;
  return live;
}

// Incremented before use, so the first manager gets 1 and no manager gets the 0 of an empty handle
// early on.
uint64_t g_nextSerial = 0;

// A bad step becomes 0 rather than being dropped: the pass still runs, and a tween without delay
// can still start in it.
double SanitizeDt(float dt) {
  return (std::isfinite(dt) && dt > 0.0f) ? dt : 0.0;
}

float SanitizeSeconds(float seconds, const char* what) {
  if (std::isfinite(seconds) && seconds >= 0.0f) return seconds;
  Log::EngineWarning("TweenManager::{}: {} seconds is not a valid duration; using 0", what,
                     seconds);
  return 0.0f;
}

// The same angle within half a turn of zero.
float WrapDegrees(float degrees) {
  // 270 becomes -90 and -340 becomes 20. round goes away from zero at a half, so exactly 180
  // becomes -180.
  return degrees - 360.0f * std::round(degrees / 360.0f);
}

std::string CurrentExceptionText() {
  try {
    // Rethrows the exception being handled to learn its type, so this may only be called from
    // inside a catch block; elsewhere a bare throw terminates the program.
    throw;
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

TweenManager::TweenManager() : m_serial(++g_nextSerial) {
  LiveManagers().push_back({this, m_serial});
}

TweenManager::~TweenManager() {
  // From here on Create refuses new tweens, so callables destroyed below cannot add records to the
  // pool being emptied.
  m_shuttingDown = true;
  // Unregistered first: handles used from the destructors run below already see nothing.
  std::erase_if(LiveManagers(), [this](const LiveManager& m) { return m.manager == this; });
  // Tweens still running end without their completion callbacks.
  for (Record& r : m_records) {
    if (r.state == State::Active) MarkDead(r);
  }
  for (uint32_t i = 0; i < m_records.size(); ++i) Release(i);
}

Tween TweenManager::TweenFloat(std::function<float()> getter,
                               std::function<void(const float&)> setter, float to, float duration) {
  if (!getter || !setter) {
    Log::EngineError("TweenManager::TweenFloat: the getter or the setter is empty");
    return {};
  }
  Record* r = Create(Kind::Float, duration, "TweenFloat");
  if (!r) return {};
  r->getFloat = std::move(getter);
  r->setFloat = std::move(setter);
  // A float travels in the x component, so one blend in ApplyProgress serves every kind of value.
  r->to = r->path = Vector3(to, 0.0f, 0.0f);
  return HandleOf(*r);
}

Tween TweenManager::TweenVector3(std::function<Vector3()> getter,
                                 std::function<void(const Vector3&)> setter, const Vector3& to,
                                 float duration) {
  if (!getter || !setter) {
    Log::EngineError("TweenManager::TweenVector3: the getter or the setter is empty");
    return {};
  }
  Record* r = Create(Kind::Vector, duration, "TweenVector3");
  if (!r) return {};
  r->getVector = std::move(getter);
  r->setVector = std::move(setter);
  r->to = r->path = to;
  return HandleOf(*r);
}

Tween TweenManager::TweenRotation(std::function<Vector3()> getter,
                                  std::function<void(const Vector3&)> setter, const Vector3& to,
                                  float duration, bool shortestPath) {
  if (!getter || !setter) {
    Log::EngineError("TweenManager::TweenRotation: the getter or the setter is empty");
    return {};
  }
  Record* r = Create(Kind::Rotation, duration, "TweenRotation");
  if (!r) return {};
  r->getVector = std::move(getter);
  r->setVector = std::move(setter);
  r->to = r->path = to;
  r->shortestPath = shortestPath;
  return HandleOf(*r);
}

Tween TweenManager::DelayedCall(float seconds, std::function<void()> callback, bool unscaled) {
  if (!callback) {
    Log::EngineError("TweenManager::DelayedCall: the callback is empty");
    return {};
  }
  // The wait is the record's duration, not its delay, so the call starts at once and completes
  // when its single loop is over.
  Record* r = Create(Kind::Call, seconds, "DelayedCall");
  if (!r) return {};
  r->onComplete = std::move(callback);
  r->mode = unscaled ? TweenUpdateMode::Unscaled : TweenUpdateMode::Frame;
  return HandleOf(*r);
}

void TweenManager::Update(float scaledDt, float unscaledDt) {
  AdvancePass(false, SanitizeDt(scaledDt), SanitizeDt(unscaledDt));
}

void TweenManager::FixedUpdate(float fixedDt) {
  const double dt = SanitizeDt(fixedDt);
  // Only Fixed tweens move in this pass, so the second value is never picked.
  AdvancePass(true, dt, dt);
}

int TweenManager::KillAll(const void* target, bool complete) {
  int killed = 0;
  // Holding the depth up stops a completion callback that kills other tweens from compacting
  // m_active under this loop.
  ++m_depth;
  // Only the tweens there now: a completion callback may start a new one on the same target.
  const size_t count = m_active.size();
  for (size_t i = 0; i < count; ++i) {
    Record& r = m_records[m_active[i]];
    // A callback run for an earlier entry may already have ended this one; it is then not counted.
    // A null target matches the tweens that have no target set.
    if (r.state != State::Active || r.target != target) continue;
    KillRecord(r, complete);
    ++killed;
  }
  --m_depth;
  CompactIfIdle();
  return killed;
}

int TweenManager::KillEverything(bool complete) {
  int killed = 0;
  ++m_depth;
  const size_t count = m_active.size();
  for (size_t i = 0; i < count; ++i) {
    Record& r = m_records[m_active[i]];
    if (r.state != State::Active) continue;
    KillRecord(r, complete);
    ++killed;
  }
  --m_depth;
  CompactIfIdle();
  return killed;
}

size_t TweenManager::ActiveCount() const {
  return m_activeCount;
}

// Creates the records themselves, not just capacity. `count` is the total pool size, records in
// use included, so a smaller value than the present size adds none.
void TweenManager::Reserve(size_t count) {
  if (m_shuttingDown) return;
  m_active.reserve(count);
  m_free.reserve(count);
  m_released.reserve(count);
  // New records go on the free list in reverse so that the lowest index is handed out first.
  const size_t before = m_records.size();
  while (m_records.size() < count) NewRecord();
  for (size_t i = m_records.size(); i > before; --i) m_free.push_back(static_cast<uint32_t>(i - 1));
}

TweenManager::Record* TweenManager::Lookup(const Tween& handle) {
  // The manager's address is checked against the live list before it is dereferenced, as it may
  // point to a destroyed object.
  if (!handle.m_manager || !IsLive(handle.m_manager, handle.m_managerSerial)) return nullptr;
  TweenManager& manager = *handle.m_manager;
  if (handle.m_index >= manager.m_records.size()) return nullptr;
  Record& r = manager.m_records[handle.m_index];
  // The generation tells this tween from an earlier or later one that used the same record.
  return (r.state == State::Active && r.generation == handle.m_generation) ? &r : nullptr;
}

bool TweenManager::IsLive(const TweenManager* manager, uint64_t serial) {
  const auto& live = LiveManagers();
  return std::any_of(live.begin(), live.end(), [&](const LiveManager& m) {
    return m.manager == manager && m.serial == serial;
  });
}

uint32_t TweenManager::NewRecord() {
  const auto index = static_cast<uint32_t>(m_records.size());
  m_records.emplace_back().index = index;
  // The bookkeeping lists can never need more room than there are records.
  m_free.reserve(m_records.size());
  m_released.reserve(m_records.size());
  m_active.reserve(m_records.size());
  return index;
}

TweenManager::Record* TweenManager::Create(Kind kind, float duration, const char* what) {
  if (m_shuttingDown) {
    Log::EngineWarning("TweenManager::{}: refused while the manager shuts down", what);
    return nullptr;
  }
  uint32_t index;
  if (!m_free.empty()) {
    index = m_free.back();
    m_free.pop_back();
  } else {
    index = NewRecord();
  }
  Record& r = m_records[index];
  // The generation must survive the reset: back at its default, it could match handles left over
  // from an earlier tween in this record.
  const uint32_t generation = r.generation;
  r = Record{};  // every setting back to its default; the callbacks were dropped on release
  r.index = index;
  r.generation = generation;
  r.state = State::Active;
  r.kind = kind;
  r.duration = SanitizeSeconds(duration, what);
  m_active.push_back(index);
  ++m_activeCount;
  return &r;
}

Tween TweenManager::HandleOf(const Record& r) {
  return Tween(this, m_serial, r.index, r.generation);
}

void TweenManager::AdvancePass(bool fixedPass, double scaledDt, double unscaledDt) {
  if (m_updating) {
    Log::EngineError("TweenManager: Update or FixedUpdate called from a tween callback; ignored");
    return;
  }
  m_updating = true;
  ++m_depth;
  // Tweens started by callbacks during this pass are appended past `count`: they wait.
  const size_t count = m_active.size();
  for (size_t i = 0; i < count; ++i) {
    Record& r = m_records[m_active[i]];
    // Each pass takes only its own tweens: Fixed ones in FixedUpdate, Frame and Unscaled ones in
    // Update.
    if (r.state != State::Active || (r.mode == TweenUpdateMode::Fixed) != fixedPass) continue;
    Advance(r, r.mode == TweenUpdateMode::Unscaled ? unscaledDt : scaledDt);
  }
  --m_depth;
  m_updating = false;
  CompactIfIdle();
}

void TweenManager::Advance(Record& r, double dt) {
  // A started tween gets no step, and so no OnUpdate, when dt is 0. One not yet started goes on,
  // so that a tween without delay reads its start value even while time stands still.
  if (r.paused || (dt <= 0.0 && r.started)) return;
  try {
    if (!r.started) {
      if (r.delay > dt + kTimeTolerance) {
        r.delay -= dt;
        return;
      }
      // With 0.004 s of delay left and a step of 0.016 s, the first loop starts 0.012 s in.
      dt = std::max(0.0, dt - r.delay);  // what is left of this step runs the tween
      r.delay = 0.0;
      Startup(r);
      // The getter run by Startup may have killed the tween.
      if (r.state != State::Active) return;
    }
    const bool finished = AdvanceTime(r, dt);
    if (finished) {
      ApplyLoopEnd(r, r.loops - 1);
    } else {
      ApplyProgress(r);
    }
    // Every callback may have killed the tween: check before the next one.
    if (r.state != State::Active) return;
    if (r.onUpdate) RunOnUpdate(r);
    if (finished && r.state == State::Active) Complete(r);
  } catch (...) {
    ReportError(r);
    // If OnComplete threw, Complete had already marked the record dead; marking it again would
    // take it off the active count twice.
    if (r.state == State::Active) MarkDead(r);
  }
}

void TweenManager::Startup(Record& r) {
  // Set before the getter runs, so a getter that kills its own tween with `complete` does not
  // enter Startup again.
  r.started = true;
  switch (r.kind) {
    case Kind::Float:
      r.from = Vector3(r.getFloat(), 0.0f, 0.0f);
      break;
    case Kind::Vector:
    case Kind::Rotation:
      r.from = r.getVector();
      break;
    case Kind::Call:
      break;
  }
  r.path = r.to;
  if (r.kind == Kind::Rotation && r.shortestPath) {
    const Vector3 turn = r.to - r.from;
    // From 350 to 10 the turn of -340 wraps to 20, so the blend runs from 350 to 370. ApplyLoopEnd
    // later sets the 10 that was asked for.
    r.path = r.from + Vector3(WrapDegrees(turn.x), WrapDegrees(turn.y), WrapDegrees(turn.z));
  }
  if (r.duration <= 0.0f && r.loops < 0) {
    Log::EngineWarning("TweenManager: a tween of no duration cannot loop forever; it plays once");
    r.loops = 1;
  }
}

bool TweenManager::AdvanceTime(Record& r, double dt) {
  // With no duration all loops end at once. Returning here also keeps the zero out of the
  // divisions below and in ApplyProgress.
  if (r.duration <= 0.0f) {
    r.completedLoops = r.loops;
    return true;
  }
  r.time += dt;
  if (r.time + kTimeTolerance < r.duration) return false;
  // Whole loops at once: a long step over a short looping tween costs the same as a short one.
  const double whole = std::floor((r.time + kTimeTolerance) / r.duration);
  // Three loops of 0.5 s and one step of 1.7 s give whole = 3, which ends the tween. If SetLoops
  // lowered the count below the loops already done, the difference is negative and the tween ends
  // with its current loop.
  if (r.loops >= 0 && whole >= static_cast<double>(r.loops - r.completedLoops)) {
    r.completedLoops = r.loops;
    r.time = r.duration;
    return true;
  }
  r.completedLoops += static_cast<int64_t>(whole);
  // The tolerance can count a loop slightly early: at 0.999995 of a 1 s loop the subtraction gives
  // -0.000005, which is raised to 0.
  r.time = std::max(0.0, r.time - whole * r.duration);
  return false;
}

void TweenManager::ApplyProgress(Record& r) {
  if (r.kind == Kind::Call) return;
  const auto progress = static_cast<float>(r.time / r.duration);
  // A Yoyo's odd loops play the forward loop backwards in time.
  const bool backward = r.loopType == LoopType::Yoyo && r.completedLoops % 2 == 1;
  // A quarter of the way into an odd Yoyo loop the curve is read at 0.75, so OutQuad gives 0.9375
  // on the way back.
  const float f = Easing::Evaluate(r.ease, backward ? 1.0f - progress : progress);
  // Curves that overshoot give f below 0 or above 1, so the setter can receive values beyond both
  // ends.
  SetValue(r, r.from + (r.path - r.from) * f);
}

void TweenManager::ApplyLoopEnd(Record& r, int64_t loop) {
  if (r.kind == Kind::Call) return;
  // `loop` counts from 0: a Yoyo of two loops ends with loop 1, back at the start value, and one
  // of three ends with loop 2, at the target.
  const bool endsAtStart = r.loopType == LoopType::Yoyo && loop % 2 == 1;
  SetValue(r, endsAtStart ? r.from : r.to);
}

void TweenManager::SetValue(Record& r, const Vector3& value) {
  if (r.kind == Kind::Float) {
    r.setFloat(value.x);
  } else {
    r.setVector(value);
  }
}

void TweenManager::RunOnUpdate(Record& r) {
  // Held aside while it runs, so that the callback may replace itself through its handle.
  std::function<void()> callback;
  callback.swap(r.onUpdate);
  callback();
  // An empty slot means the callback did not set a successor, so it goes back for the next step.
  // Otherwise the new one stays and the old one is dropped here.
  if (!r.onUpdate) r.onUpdate.swap(callback);
}

void TweenManager::Complete(Record& r) {
  // Dead before the callback runs, so a Kill(true) on its own handle from inside finds nothing and
  // cannot run it twice.
  MarkDead(r);
  // The record is released only once no pass or callback runs, so the callback stays valid.
  if (r.onComplete) r.onComplete();
}

// Leaves the cleanup to the caller, which must call CompactIfIdle afterwards. The raised depth
// keeps the record from being recycled while user code runs and `r` is still needed.
void TweenManager::KillRecord(Record& r, bool complete) {
  if (!complete) {
    MarkDead(r);
    return;
  }
  ++m_depth;
  try {
    // A tween killed during its delay has no start value yet, and a Yoyo with an even loop count
    // ends on it.
    if (!r.started) Startup(r);
    // For an endless tween completedLoops is the index of the loop it is in, so the value goes to
    // that loop's end.
    if (r.state == State::Active) ApplyLoopEnd(r, r.loops < 0 ? r.completedLoops : r.loops - 1);
    if (r.state == State::Active) Complete(r);
  } catch (...) {
    ReportError(r);
    if (r.state == State::Active) MarkDead(r);
  }
  --m_depth;
}

// Call it once per active record, since each call lowers the active count. The record's entry in
// m_active stays until compaction.
void TweenManager::MarkDead(Record& r) {
  r.state = State::Dead;
  ++r.generation;  // every handle to it goes stale at once
  --m_activeCount;
  m_dirty = true;
}

void TweenManager::ReportError(const Record& r) const {
  Log::EngineError("Tween {} of target {} ended: its getter, setter or a callback threw: {}",
                   r.index, r.target, CurrentExceptionText());
}

void TweenManager::CompactIfIdle() {
  if (m_depth != 0 || !m_dirty) return;
  // Cleared before the work, so a tween killed by a destructor during Release sets it again for a
  // later call.
  m_dirty = false;
  // Those destructors may also kill tweens through handles; the raised depth keeps the nested call
  // from compacting the lists in use here.
  ++m_depth;
  size_t kept = 0;
  for (uint32_t index : m_active) {
    if (m_records[index].state == State::Dead) {
      m_released.push_back(index);
    } else {
      // Survivors move forward in place and keep their start order: 4, 7, 2 with 7 dead becomes 4,
      // 2.
      m_active[kept++] = index;
    }
  }
  m_active.resize(kept);
  for (uint32_t index : m_released) Release(index);
  m_released.clear();
  --m_depth;
}

void TweenManager::Release(uint32_t index) {
  Record& r = m_records[index];
  // The destructor passes every index, free ones included. On the normal path a second release
  // would put the index on the free list twice and give two tweens one record.
  if (r.state == State::Free) return;
  // The callables are moved out and destroyed last: what they hold may call back in here.
  std::function<float()> getFloat;
  std::function<void(const float&)> setFloat;
  std::function<Vector3()> getVector;
  std::function<void(const Vector3&)> setVector;
  std::function<void()> onComplete;
  std::function<void()> onUpdate;
  getFloat.swap(r.getFloat);
  setFloat.swap(r.setFloat);
  getVector.swap(r.getVector);
  setVector.swap(r.setVector);
  onComplete.swap(r.onComplete);
  onUpdate.swap(r.onUpdate);
  r.state = State::Free;
  r.target = nullptr;
  // The record is already reusable here, before the locals are destroyed at the end of the
  // function, so a tween started by one of their destructors may take it.
  if (!m_shuttingDown) m_free.push_back(index);
}

}  // namespace engine
