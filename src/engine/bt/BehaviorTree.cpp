/*
 * Runs a behaviour tree as a component. Update ticks the tree while m_behaviorEnabled is set; the
 * enable, disable and restart calls and the component callbacks move that flag, and halt the tree
 * when a run is cut short. Awake copies the variables to the current blackboard, which is
 * m_emptyBoard when there is no tree. SetTree does not copy them, so a tree set after Awake needs
 * ApplyVariables called again.
 */
#include "engine/bt/BehaviorTree.h"

#include "engine/bt/TreeLoader.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine::bt {

void BehaviorTree::EnableBehavior() {
  m_behaviorEnabled = true;
}

void BehaviorTree::DisableBehavior() {
  if (m_tree) m_tree->Halt();
  m_behaviorEnabled = false;
}

void BehaviorTree::Restart() {
  // EnableBehavior leaves the tree's state alone; here the run in progress is halted first.
  if (m_tree) m_tree->Halt();
  m_behaviorEnabled = true;
}

void BehaviorTree::SetTree(std::unique_ptr<Tree> tree) {
  // The old tree is halted while it still exists, since the move below destroys it.
  if (m_tree) m_tree->Halt();
  m_tree = std::move(tree);
  if (m_tree) m_tree->SetOwner(gameObject());
}

std::string BehaviorTree::LoadTree(std::string_view assetPath) {
  TreeLoadResult loaded = TreeLoader::LoadAsset(assetPath);
  // A failed load returns its error text and leaves the current tree and treeAsset as they were;
  // an empty string means success.
  if (!loaded.ok()) return loaded.error.ToString();
  treeAsset = std::string(assetPath);
  SetTree(std::move(loaded.tree));
  return {};
}

Blackboard& BehaviorTree::blackboard() {
  return m_tree ? m_tree->blackboard() : m_emptyBoard;
}

std::string BehaviorTree::CheckVariable(const Variable& v) {
  std::string why;
  Blackboard& board = blackboard();
  bool ok = true;
  // Each case declares the name with the value type that ApplyVariables sets for the same kind, so
  // a new kind needs a case in both switches. Declare reports a refusal by returning null, and its
  // reason becomes the result.
  switch (v.kind) {
    case Variable::Kind::Bool:
      ok = board.Declare<bool>(v.name, &why) != nullptr;
      break;
    case Variable::Kind::Int:
      ok = board.Declare<int>(v.name, &why) != nullptr;
      break;
    case Variable::Kind::Float:
      ok = board.Declare<float>(v.name, &why) != nullptr;
      break;
    case Variable::Kind::String:
      ok = board.Declare<std::string>(v.name, &why) != nullptr;
      break;
    case Variable::Kind::Vector3:
      ok = board.Declare<engine::Vector3>(v.name, &why) != nullptr;
      break;
    case Variable::Kind::Object:
      ok = board.Declare<GameObject*>(v.name, &why) != nullptr;
      break;
    case Variable::Kind::Transform:
      ok = board.Declare<engine::Transform*>(v.name, &why) != nullptr;
      break;
    case Variable::Kind::Objects:
      ok = board.Declare<std::vector<GameObject*>>(v.name, &why) != nullptr;
      break;
  }
  return ok ? std::string() : why;
}

void BehaviorTree::ApplyVariables() {
  Blackboard& board = blackboard();
  for (const Variable& v : variables) {
    switch (v.kind) {
      case Variable::Kind::Bool:
        board.Set(v.name, v.boolValue);
        break;
      case Variable::Kind::Int:
        board.Set(v.name, v.intValue);
        break;
      case Variable::Kind::Float:
        board.Set(v.name, v.floatValue);
        break;
      case Variable::Kind::String:
        board.Set(v.name, v.stringValue);
        break;
      case Variable::Kind::Vector3:
        board.Set(v.name, v.vectorValue);
        break;
      case Variable::Kind::Object:
        board.Set(v.name, v.object);
        break;
      case Variable::Kind::Transform:
        board.Set(v.name, v.transformValue);
        break;
      case Variable::Kind::Objects:
        board.Set(v.name, v.objects);
        break;
    }
  }
}

void BehaviorTree::Awake() {
  if (m_tree) m_tree->SetOwner(gameObject());
  ApplyVariables();
}

void BehaviorTree::OnEnable() {
  // OnDisable clears the flag whatever startWhenEnabled says, so with that option off, a
  // re-enabled component stays idle until EnableBehavior or Restart is called.
  if (startWhenEnabled) EnableBehavior();
}

void BehaviorTree::Update(float deltaTime) {
  if (!m_behaviorEnabled || !m_tree) return;
  ++m_tickCount;
  m_lastStatus = m_tree->Tick(deltaTime);
  // A finished tree is ticked again on the next Update only with restartWhenComplete; otherwise
  // the flag drops here and m_lastStatus keeps the final result.
  if (m_lastStatus != TaskStatus::Running && !restartWhenComplete) m_behaviorEnabled = false;
}

void BehaviorTree::OnDisable() {
  DisableBehavior();
}

void BehaviorTree::OnDestroy() {
  DisableBehavior();
}

}  // namespace engine::bt
