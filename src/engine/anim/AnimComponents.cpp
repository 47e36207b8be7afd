/*
 * Fills Animator and ParticleSystem components from scene-file fields. RegisterAnimComponents
 * hands the registry one reader function per type. The animator's reader feeds in the states, then
 * the default, then the transitions, since the later steps look up names added by the first. A bad
 * field is reported through FieldReader::Fail, and the animator's reader returns there, keeping
 * what it had already added.
 */
#include "engine/anim/AnimComponents.h"

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"

namespace engine {
namespace {

struct TransitionFields {
  std::string from;
  std::string to;
  Animator::Condition condition;
};

// One transition object: "from", "to", "when" and exactly one of the condition keys.
void ReadTransition(FieldReader& r, TransitionFields& t) {
  r.Read("from", t.from);
  r.Read("to", t.to);
  r.Read("when", t.condition.parameter);
  // Counted rather than stopped at the first match, so an entry with both "greater" and "less"
  // reaches 2 and is refused just like one with neither.
  int conditions = 0;
  if (r.Has("value")) {
    ++conditions;
    t.condition.kind = Animator::ConditionKind::BoolEquals;
    r.Read("value", t.condition.value);
  }
  if (r.Has("trigger")) {
    ++conditions;
    bool set = true;
    t.condition.kind = Animator::ConditionKind::TriggerSet;
    // False is refused because ConditionKind has no test for an unset trigger.
    if (r.Read("trigger", set) && !set) r.Fail("trigger", "a trigger condition must be true");
  }
  if (r.Has("greater")) {
    ++conditions;
    t.condition.kind = Animator::ConditionKind::FloatGreater;
    r.Read("greater", t.condition.threshold);
  }
  if (r.Has("less")) {
    ++conditions;
    t.condition.kind = Animator::ConditionKind::FloatLess;
    r.Read("less", t.condition.threshold);
  }
  if (conditions != 1 && r.ok())
    r.Fail("when", "needs exactly one condition: \"value\", \"trigger\", \"greater\" or \"less\"");
}

void ReadAnimator(Animator& a, FieldReader& r) {
  std::vector<std::string> states;
  if (!r.Read("states", states)) return;
  if (states.empty()) {
    r.Fail("states", "an animator needs at least one state");
    return;
  }
  for (size_t i = 0; i < states.size(); ++i) {
    // With ["Idle", "Walk", "Idle"] the third call is refused and the message names state [2].
    if (a.AddState(states[i])) continue;
    r.Fail("states",
           "state [" + std::to_string(i) + "] '" + states[i] + "' is empty, \"*\" or a duplicate");
    return;
  }
  std::string defaultState;
  if (r.Has("default")) {
    if (!r.Read("default", defaultState)) return;
    if (!a.SetDefaultState(defaultState)) {
      r.Fail("default", "unknown state '" + defaultState + "'");
      return;
    }
  }
  if (!r.Has("transitions")) return;
  std::vector<TransitionFields> transitions;
  if (!r.ReadList("transitions", transitions, ReadTransition)) return;
  for (size_t i = 0; i < transitions.size(); ++i) {
    const TransitionFields& t = transitions[i];
    const std::string at = "transitions[" + std::to_string(i) + "].";
    // AddTransition looks these names up too; checking first lets the message point at a field
    // such as "transitions[2].from".
    if (t.from != "*" && !a.HasState(t.from)) {
      r.Fail(at + "from", "unknown state '" + t.from + "'");
      return;
    }
    if (!a.HasState(t.to)) {
      r.Fail(at + "to", "unknown state '" + t.to + "'");
      return;
    }
    if (!a.AddTransition(t.from, t.to, t.condition)) {
      r.Fail(at + "when",
             "parameter '" + t.condition.parameter + "' is used with another type elsewhere");
      return;
    }
  }
}

void ReadParticleSystem(ParticleSystem& p, FieldReader& r) {
  float duration = p.duration();
  // SetDuration does the range check; a refused value leaves the component's earlier duration in
  // place.
  if (r.ReadOptional("duration", duration) && !p.SetDuration(duration))
    r.Fail("duration", "must be a positive number of seconds");
  r.ReadOptional("loop", p.loop);
  r.ReadOptional("playOnAwake", p.playOnAwake);
}

}  // namespace

bool RegisterAnimComponents(ComponentRegistry& registry) {
  bool ok = registry.Register<Animator>("Animator", ReadAnimator);
  // The call stands before && so that this type is registered even when the first one was refused.
  ok = registry.Register<ParticleSystem>("ParticleSystem", ReadParticleSystem) && ok;
  return ok;
}

}  // namespace engine
