/*
 * Runs the state machine on indices: AddTransition turns state and parameter names into positions
 * in the member vectors, and Update then works on those alone. States and parameters are only ever
 * appended, so a stored index stays valid. States must be added before a default or a transition
 * names them. The table and the setters share ParameterFor, so whichever uses a name first fixes
 * its type. Transitions and Play both switch through EnterState.
 */
#include "engine/anim/Animator.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// GetStateName returns a reference, so its empty answer has to outlive the call.
const std::string kNoState;

const char* TypeName(Animator::ParameterType type) {
  switch (type) {
    case Animator::ParameterType::Bool:
      return "bool";
    case Animator::ParameterType::Float:
      return "float";
    case Animator::ParameterType::Trigger:
      return "trigger";
  }
  return "?";
}

Animator::ParameterType TypeOf(Animator::ConditionKind kind) {
  switch (kind) {
    case Animator::ConditionKind::BoolEquals:
      return Animator::ParameterType::Bool;
    case Animator::ConditionKind::TriggerSet:
      return Animator::ParameterType::Trigger;
    // Both comparisons map to one type, so "Speed" can serve a "greater" 0.5 and a "less" 0.1
    // transition.
    case Animator::ConditionKind::FloatGreater:
    case Animator::ConditionKind::FloatLess:
      return Animator::ParameterType::Float;
  }
  return Animator::ParameterType::Bool;
}

std::string_view OwnerName(const Component& c) {
  return c.gameObject() ? std::string_view(c.gameObject()->name()) : std::string_view("?");
}

}  // namespace

bool Animator::AddState(std::string name) {
  // "*" is kept out because AddTransition reads it as any state, which would make such a state
  // unreachable as a source.
  if (name.empty() || name == "*" || FindState(name) >= 0) return false;
  m_states.push_back(std::move(name));
  return true;
}

bool Animator::SetDefaultState(std::string_view name) {
  const int state = FindState(name);
  if (state < 0) return false;
  m_defaultState = state;
  return true;
}

bool Animator::AddTransition(std::string_view from, std::string_view to, Condition condition) {
  Transition t;
  t.from = from == "*" ? kAnyState : FindState(from);
  t.to = FindState(to);
  // kAnyState and FindState's "not found" are both -1, so the text of `from` has to tell a
  // wildcard from an unknown name.
  if ((from != "*" && t.from < 0) || t.to < 0) {
    Log::EngineError("Animator: transition {} -> {} names an unknown state", from, to);
    return false;
  }
  // Comes after the state checks, so a transition refused for an unknown state declares no
  // parameter.
  const int parameter = ParameterFor(condition.parameter, TypeOf(condition.kind));
  if (parameter < 0) return false;
  t.parameter = parameter;
  t.kind = condition.kind;
  t.value = condition.value;
  t.threshold = condition.threshold;
  m_transitions.push_back(t);
  return true;
}

const std::string& Animator::GetStateName(int index) const {
  if (index < 0 || index >= stateCount()) return kNoState;
  return m_states[index];
}

const std::string& Animator::defaultState() const {
  // Without states this asks for index 0, which is out of range and gives the empty name.
  return GetStateName(m_defaultState >= 0 ? m_defaultState : 0);
}

int Animator::FindState(std::string_view name) const {
  for (size_t i = 0; i < m_states.size(); ++i)
    if (m_states[i] == name) return static_cast<int>(i);
  return -1;
}

int Animator::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < m_parameters.size(); ++i)
    if (m_parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// Returns an index, not a reference, because a later push_back may move the parameters. If
// SetFloat("Speed", 1) comes first, a later BoolEquals transition on "Speed" gets -1 and is
// refused.
int Animator::ParameterFor(std::string_view name, ParameterType type) {
  int index = FindParameter(name);
  if (index < 0) {
    if (name.empty()) {
      Log::EngineError("Animator on '{}': a parameter needs a name", OwnerName(*this));
      return -1;
    }
    m_parameters.push_back(Parameter{std::string(name), type});
    return static_cast<int>(m_parameters.size()) - 1;
  }
  Parameter& p = m_parameters[index];
  if (p.type == type) return index;
  // Setting a parameter as the wrong type is a content fault; say so once, not every frame.
  if (!p.typeWarned) {
    // One flag per parameter: after the first warning, misuse as yet another type is silent too.
    p.typeWarned = true;
    Log::EngineWarning("Animator on '{}': parameter '{}' is a {}, not a {}", OwnerName(*this), name,
                       TypeName(p.type), TypeName(type));
  }
  return -1;
}

void Animator::SetBool(std::string_view name, bool value) {
  const int i = ParameterFor(name, ParameterType::Bool);
  if (i >= 0) m_parameters[i].boolValue = value;
}

bool Animator::GetBool(std::string_view name) const {
  // Looks up without ParameterFor, so that reading an unknown name does not create it.
  const int i = FindParameter(name);
  return i >= 0 && m_parameters[i].type == ParameterType::Bool && m_parameters[i].boolValue;
}

void Animator::SetFloat(std::string_view name, float value) {
  const int i = ParameterFor(name, ParameterType::Float);
  if (i >= 0) m_parameters[i].floatValue = value;
}

float Animator::GetFloat(std::string_view name) const {
  const int i = FindParameter(name);
  return i >= 0 && m_parameters[i].type == ParameterType::Float ? m_parameters[i].floatValue : 0.0f;
}

void Animator::SetTrigger(std::string_view name) {
  const int i = ParameterFor(name, ParameterType::Trigger);
  // A flag, not a counter: setting it twice before an Update still allows one transition.
  if (i >= 0) m_parameters[i].boolValue = true;
}

void Animator::ResetTrigger(std::string_view name) {
  const int i = ParameterFor(name, ParameterType::Trigger);
  if (i >= 0) m_parameters[i].boolValue = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const int i = FindParameter(name);
  return i >= 0 && m_parameters[i].type == ParameterType::Trigger && m_parameters[i].boolValue;
}

bool Animator::Play(std::string_view stateName) {
  const int state = FindState(stateName);
  if (state < 0) {
    Log::EngineWarning("Animator on '{}': no state '{}'", OwnerName(*this), stateName);
    return false;
  }
  // Playing the state that is already current restarts its time and counts as a change.
  EnterState(state);
  return true;
}

const std::string& Animator::currentStateName() const {
  return GetStateName(Current());
}

bool Animator::IsInState(std::string_view name) const {
  const int current = Current();
  return current >= 0 && m_states[current] == name;
}

int Animator::Current() const {
  // m_current stays -1 until the first EnterState, so a default set before then still takes
  // effect.
  if (m_current >= 0) return m_current;
  if (m_states.empty()) return -1;
  return m_defaultState >= 0 ? m_defaultState : 0;
}

bool Animator::Holds(const Transition& t) const {
  // No type check is needed here: AddTransition accepted the parameter only with the type this
  // kind reads.
  const Parameter& p = m_parameters[t.parameter];
  switch (t.kind) {
    case ConditionKind::BoolEquals:
      return p.boolValue == t.value;
    case ConditionKind::TriggerSet:
      return p.boolValue;
    case ConditionKind::FloatGreater:
      // Strict, as is the test below: a value equal to the threshold does not hold.
      return p.floatValue > t.threshold;
    case ConditionKind::FloatLess:
      return p.floatValue < t.threshold;
  }
  return false;
}

void Animator::Update(float deltaTime) {
  const int current = Current();
  if (current < 0) return;
  m_stateTime += deltaTime;
  for (const Transition& t : m_transitions) {
    // Without the t.to test, an any-state transition on a bool that stays true would restart its
    // own target every Update. A transition naming the same state as source and target may still
    // re-enter it.
    const bool fromHere = t.from == current || (t.from == kAnyState && t.to != current);
    if (!fromHere || !Holds(t)) continue;
    // Only the transition taken clears its trigger; one that no transition from this state reads
    // stays set for later states.
    if (t.kind == ConditionKind::TriggerSet) m_parameters[t.parameter].boolValue = false;
    EnterState(t.to);
    return;
  }
}

void Animator::EnterState(int state) {
  m_current = state;
  m_stateTime = 0.0f;
  ++m_stateChanges;
}

}  // namespace engine
