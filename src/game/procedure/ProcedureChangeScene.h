#pragma once

#include <functional>

#include "game/procedure/ProcedureBase.h"

namespace engine {
class LoadSceneFailureEventArgs;
class LoadSceneSuccessEventArgs;
}  // namespace engine

namespace game {

// Loads the game scene "Game" through the framework's scene manager and, when the framework
// reports a scene loaded, changes to the running game. It waits with no time limit; a scene that
// fails to load is logged (start-up stops there).
class ProcedureChangeScene : public ProcedureBase {
 public:
  static constexpr const char* kGameScene = "Game";
  static constexpr int kLoadPriority = 0;

  // What to do once the scene has loaded; set on entry.
  std::function<void()> OnLoadSceneSuccess;

  void OnInit(ProcedureOwner& procedureOwner) override;
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds,
                float realElapseSeconds) override;
  void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;
  void OnDestroy(ProcedureOwner& procedureOwner) override;

 private:
  void HandleLoadSceneSuccess(void* sender, const engine::LoadSceneSuccessEventArgs& e);
  void HandleLoadSceneFailure(void* sender, const engine::LoadSceneFailureEventArgs& e);
  void Unsubscribe();

  bool m_subscribed = false;
};

}  // namespace game
