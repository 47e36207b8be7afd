#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bt/Blackboard.h"
#include "engine/bt/Tree.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace engine::bt {

// Runs a tree on its object: one tick per frame, in Update, while the behaviour is enabled
// and the component is active. Scene field "tree" names the tree file (an asset path such as
// "Assets/Res/Bev/CarryStaff.xml"), which is loaded with the scene: a bad tree fails the load.
//
//   EnableBehavior   starts the tree (from its root when it was stopped or had finished);
//                    nothing when it is already running;
//   DisableBehavior  stops it: the running tasks get OnEnd; the next EnableBehavior starts anew;
//   Restart          stops it and starts it again from the root on the next tick.
// Disabling the component or deactivating its object stops the tree as DisableBehavior does;
// enabling it starts the tree again when `startWhenEnabled` is set. Destroying it halts the
// running tasks. A root that finishes stops the behaviour, unless `restartWhenComplete`, in
// which case the tree starts again on the next tick.
class BehaviorTree : public Component {
 public:
  // A blackboard entry that the scene file gives an initial value (applied at Awake).
  struct Variable {
    enum class Kind { Bool, Int, Float, String, Vector3, Object, Transform, Objects };
    std::string name;
    Kind kind = Kind::Bool;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    engine::Vector3 vectorValue{0.0f};
    ObjectRef<GameObject> object;
    ObjectRef<engine::Transform> transformValue;
    std::vector<ObjectRef<GameObject>> objects;
  };

  std::string treeAsset;
  bool startWhenEnabled = true;
  bool restartWhenComplete = false;
  std::vector<Variable> variables;

  void EnableBehavior();
  void DisableBehavior();
  void Restart();
  // Enabled (set to tick), whether or not the component is active right now.
  bool IsBehaviorEnabled() const { return m_behaviorEnabled; }
  // The answer of the last tick (Inactive before the first).
  TaskStatus lastStatus() const { return m_lastStatus; }
  int tickCount() const { return m_tickCount; }

  // Replaces the tree (halting the old one). For trees built in code; scene files use "tree".
  void SetTree(std::unique_ptr<Tree> tree);
  // Loads `assetPath` as the tree; on failure keeps the current tree and returns the error.
  std::string LoadTree(std::string_view assetPath);
  Tree* tree() const { return m_tree.get(); }
  // The tree's shared variables; an empty board when there is no tree.
  Blackboard& blackboard();

  template <typename T>
  bool SetVariableValue(std::string_view name, const T& value) {
    return blackboard().Set(name, value);
  }

  // Scene loading: checks the variables against the tree's entries (empty, or the fault).
  std::string CheckVariable(const Variable& variable);

  void Awake() override;
  void OnEnable() override;
  void Update(float deltaTime) override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ApplyVariables();

  std::unique_ptr<Tree> m_tree;
  Blackboard m_emptyBoard;
  TaskStatus m_lastStatus = TaskStatus::Inactive;
  int m_tickCount = 0;
  bool m_behaviorEnabled = false;
};

}  // namespace engine::bt
