#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

// What a routine body may co_await. Each wait lasts at least one frame: the routine is resumed
// by a later Routines::Update, never by the one (or the Start) in which it began waiting.
struct WaitFrame {};
// Scaled game time (the dt that Time::timeScale scales).
struct WaitSeconds {
  float seconds = 0.0f;
};
// Unscaled time: runs on while the game is paused by a time scale of 0.
struct WaitRealSeconds {
  float seconds = 0.0f;
};
// The predicate is checked once per Update, from the frame after the wait began.
struct WaitUntil {
  std::function<bool()> predicate;
};

// A per-frame coroutine: a function returning Routine whose body uses co_await on the waits
// above or on another Routine (which runs to its end, its first step at once, before the
// awaiting body goes on; an exception it throws comes out of that co_await).
//
// A Routine only holds the coroutine until it is handed to Routines::Start or awaited; one that
// is dropped unstarted is destroyed without its body having run.
//
// As with any coroutine, the body keeps references and pointers it was given, not copies of
// what they point at; and a lambda coroutine must not capture: its captures belong to the
// lambda object, which is usually gone by the time the body resumes.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  enum class WaitKind : uint8_t { None, Frame, ScaledTime, RealTime, Until, Child };

  Routine() = default;
  Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return static_cast<bool>(m_handle); }
  // Gives up ownership of the coroutine (to the scheduler).
  Handle Release() { return std::exchange(m_handle, {}); }

 private:
  explicit Routine(Handle handle) : m_handle(handle) {}
  Handle m_handle;
};

// The coroutine's own state: what it waits for, the routine it awaits and the one awaiting it.
struct Routine::promise_type {
  WaitKind wait = WaitKind::None;
  float waitSeconds = 0.0f;
  double waited = 0.0;  // time accumulated towards waitSeconds
  std::function<bool()> until;
  Handle child;   // the nested routine being awaited (owned by the awaiting expression)
  Handle parent;  // the routine awaiting this one
  std::exception_ptr error;

  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  // Routines::Start (or the awaiting routine) decides when the first step runs.
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    // A nested routine hands control straight back to the routine awaiting it.
    std::coroutine_handle<> await_suspend(Handle self) noexcept;
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }

  struct WaitAwaiter {
    promise_type* self;
    bool await_ready() noexcept { return false; }
    void await_suspend(Handle) noexcept {}
    // Drops the finished wait (and what its predicate captured).
    void await_resume() noexcept {
      self->wait = WaitKind::None;
      self->until = nullptr;
    }
  };
  WaitAwaiter await_transform(WaitFrame);
  WaitAwaiter await_transform(WaitSeconds w);
  WaitAwaiter await_transform(WaitRealSeconds w);
  WaitAwaiter await_transform(WaitUntil w);

  struct ChildAwaiter {
    Routine child;
    bool await_ready() noexcept { return !child.m_handle; }
    std::coroutine_handle<> await_suspend(Handle self) noexcept;
    void await_resume();
  };
  ChildAwaiter await_transform(Routine child) { return ChildAwaiter{std::move(child)}; }

 private:
  WaitAwaiter BeginTimedWait(WaitKind kind, float seconds);
};

}  // namespace engine
