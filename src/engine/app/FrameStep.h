#pragma once

namespace engine {

// The steps of one frame, in the order Application::Frame runs them.
enum class FrameStep {
  FixedPhysics,     // one physics step (repeated while the fixed-step accumulator allows)
  FixedTriggers,    // trigger and contact callbacks of that step
  FixedUpdate,      // FixedUpdate of components
  FixedTweens,      // tweens in fixed mode
  Procedure,        // the current procedure's OnUpdate
  Framework,        // resource loads, scene loads, host answers, sound fades complete
  Entities,         // pending entity shows complete, then OnUpdate of shown entities; then the
                    // same for UI forms (pending opens complete, OnUpdate of open forms)
  SceneUpdate,      // Update of the other scene components, then the navigation crowd
  Events,           // queued events delivered in firing order
  Http,             // finished requests call back
  ScriptHost,       // script housekeeping
  Routines,         // per-frame routines and frame-mode tweens
  LateUpdate,       // late update of components and late hooks (drawing, camera, analytics)
  Render,           // draw; objects destroyed during the frame are released
};

const char* FrameStepName(FrameStep step);

}  // namespace engine
