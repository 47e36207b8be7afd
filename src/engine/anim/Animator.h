#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

// A state machine of named states driven by parameters, evaluated once per Update.
//
// Parameters are bools, floats and triggers, known by name. Transitions declare the parameters
// they read; Set* on a name nobody declared creates it, so that code may set parameters the
// content does not use. A trigger stays set until a transition consumes it (or ResetTrigger).
//
// Each Update advances the time in the current state, then takes at most one transition: the
// first one, in table order, whose source is the current state (or any state) and whose
// condition holds. An any-state transition never re-enters the state it leads to. Play(name)
// switches at once, without transitions.
//
// Scene / prefab fields ("transitions" and "default" optional; "from" may be "*" for any state;
// each transition names its parameter in "when" and exactly one condition):
//   { "type": "Animator",
//     "states": ["Idle", "Walk", "Jump"],
//     "default": "Idle",                                   (first state when absent)
//     "transitions": [
//       {"from": "Idle", "to": "Walk", "when": "IsMove", "value": true},    bool equals value
//       {"from": "Walk", "to": "Idle", "when": "IsMove", "value": false},
//       {"from": "*",    "to": "Jump", "when": "Jump",   "trigger": true},  trigger set
//       {"from": "Walk", "to": "Idle", "when": "Speed",  "less": 0.1},      float below
//       {"from": "Idle", "to": "Walk", "when": "Speed",  "greater": 0.5} ]} float above
class Animator : public Component {
 public:
  enum class ParameterType : uint8_t { Bool, Float, Trigger };
  enum class ConditionKind : uint8_t { BoolEquals, TriggerSet, FloatGreater, FloatLess };

  static constexpr int kAnyState = -1;

  struct Condition {
    ConditionKind kind = ConditionKind::BoolEquals;
    std::string parameter;
    bool value = true;       // BoolEquals
    float threshold = 0.0f;  // FloatGreater / FloatLess
  };

  // Building the machine in code (the scene loader uses the same calls).
  // Adds a state (refused, false, when the name is empty or taken).
  bool AddState(std::string name);
  // The state the machine is in until the first Play or transition (the first state added
  // when never set); false for an unknown name.
  bool SetDefaultState(std::string_view name);
  // `from` may be "*" (any state). False (logged) for unknown states or a parameter already
  // declared with another type.
  bool AddTransition(std::string_view from, std::string_view to, Condition condition);

  int stateCount() const { return static_cast<int>(m_states.size()); }
  const std::string& GetStateName(int index) const;
  bool HasState(std::string_view name) const { return FindState(name) >= 0; }
  const std::string& defaultState() const;

  // Parameters. Getters return false / 0 for unknown names.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  bool HasParameter(std::string_view name) const { return FindParameter(name) >= 0; }

  // Switches to the state at once (logged and ignored for an unknown name).
  bool Play(std::string_view stateName);
  // Empty while no state is current (a machine without states).
  const std::string& currentStateName() const;
  bool IsInState(std::string_view name) const;
  // Seconds of game time spent in the current state.
  float currentStateTime() const { return m_stateTime; }
  // Number of state changes so far (transitions and Play).
  int stateChangeCount() const { return m_stateChanges; }

  void Update(float deltaTime) override;

 private:
  struct Parameter {
    std::string name;
    ParameterType type = ParameterType::Bool;
    bool boolValue = false;  // bools and triggers
    float floatValue = 0.0f;
    bool typeWarned = false;
  };
  struct Transition {
    int from = kAnyState;
    int to = 0;
    int parameter = 0;
    ConditionKind kind = ConditionKind::BoolEquals;
    bool value = true;
    float threshold = 0.0f;
  };

  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;
  // The parameter of that name, created with `type` when absent; -1 when it exists with
  // another type (warned once).
  int ParameterFor(std::string_view name, ParameterType type);
  bool Holds(const Transition& transition) const;
  // The current state index: the default one until something switched (-1 without states).
  int Current() const;
  void EnterState(int state);

  std::vector<std::string> m_states;
  std::vector<Parameter> m_parameters;
  std::vector<Transition> m_transitions;
  int m_defaultState = -1;
  int m_current = -1;
  float m_stateTime = 0.0f;
  int m_stateChanges = 0;
};

}  // namespace engine
