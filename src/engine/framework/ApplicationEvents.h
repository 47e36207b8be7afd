#pragma once

#include "engine/framework/GameEventArgs.h"

namespace engine {

// Raised (immediately) when the application goes to the background (paused = true) or comes
// back (paused = false).
class ApplicationPauseEvent : public GameEvent<ApplicationPauseEvent> {
 public:
  bool paused = false;
  void Clear() override { paused = false; }
};

// Raised (immediately) once when the application is about to quit, before anything shuts down,
// so that whoever holds unsaved state can write it.
class ApplicationQuitEvent : public GameEvent<ApplicationQuitEvent> {
 public:
  void Clear() override {}
};

}  // namespace engine
