/*
 * Maps each FrameStep to a string literal spelled like its enumerator, so the returned pointer
 * stays valid for the whole run and is not freed.
 */
#include "engine/app/FrameStep.h"

namespace engine {

const char* FrameStepName(FrameStep step) {
  switch (step) {
    case FrameStep::FixedPhysics: return "FixedPhysics";
    case FrameStep::FixedTriggers: return "FixedTriggers";
    case FrameStep::FixedUpdate: return "FixedUpdate";
    case FrameStep::FixedTweens: return "FixedTweens";
    case FrameStep::Procedure: return "Procedure";
    case FrameStep::Framework: return "Framework";
    case FrameStep::Entities: return "Entities";
    case FrameStep::SceneUpdate: return "SceneUpdate";
    case FrameStep::Events: return "Events";
    case FrameStep::Http: return "Http";
    case FrameStep::ScriptHost: return "ScriptHost";
    case FrameStep::Routines: return "Routines";
    case FrameStep::LateUpdate: return "LateUpdate";
    case FrameStep::Render: return "Render";
  }
  // Reached only by a value outside the enumerators, such as a cast integer; without a default
  // case, compilers can warn about a step left out.
  return "?";
}

}  // namespace engine
