/*
 * Requests the game scene on entry and stays in this procedure until the event pool reports a
 * loaded scene. The success handler then runs the action stored on entry, which changes to
 * ProcedureTestGame. A failure is only logged, so no state change follows. The subscriptions last
 * from OnEnter to OnLeave, with m_subscribed recording whether there are any to remove.
 */
#include "game/procedure/ProcedureChangeScene.h"

#include "engine/core/Log.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/LoadSceneFailureEventArgs.h"
#include "engine/framework/LoadSceneSuccessEventArgs.h"
#include "engine/framework/SceneManager.h"
#include "game/procedure/AssetUtility.h"
#include "game/procedure/GameEntry.h"
#include "game/procedure/ProcedureTestGame.h"

namespace game {

void ProcedureChangeScene::OnInit(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnInit(procedureOwner);
}

void ProcedureChangeScene::OnEnter(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnEnter(procedureOwner);
  MarkStartTime("to LoadScene");
  GameEntry::Scene().LoadScene(AssetUtility::GetSceneAsset(kGameScene), kLoadPriority,
                               static_cast<ProcedureBase*>(this));
  // The action keeps a reference to the owner, because the event handler that runs it is not given
  // one.
  OnLoadSceneSuccess = [this, &procedureOwner] {
    MarkStartTime("finish LoadScene");
    ChangeState<ProcedureTestGame>(procedureOwner);
  };
  engine::EventPool& events = GameEntry::Event();
  events.Subscribe(engine::LoadSceneSuccessEventArgs::EventId, this,
                   &ProcedureChangeScene::HandleLoadSceneSuccess);
  events.Subscribe(engine::LoadSceneFailureEventArgs::EventId, this,
                   &ProcedureChangeScene::HandleLoadSceneFailure);
  m_subscribed = true;
}

void ProcedureChangeScene::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds,
                                    float realElapseSeconds) {
  ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
}

void ProcedureChangeScene::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) {
  // Ends event delivery before the base class leaves, so a scene loaded later cannot trigger a
  // state change from here.
  Unsubscribe();
  ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

void ProcedureChangeScene::OnDestroy(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnDestroy(procedureOwner);
}

void ProcedureChangeScene::HandleLoadSceneSuccess(void*, const engine::LoadSceneSuccessEventArgs&) {
  // Any scene's success counts: the game loads no other scene while this procedure runs.
  if (OnLoadSceneSuccess) {
    // Taken out first: the action leaves this procedure, which clears the subscriptions.
    const std::function<void()> action = std::move(OnLoadSceneSuccess);
    // A moved-from std::function has an unspecified value; the explicit null makes a second
    // success event do nothing.
    OnLoadSceneSuccess = nullptr;
    action();
  }
}

void ProcedureChangeScene::HandleLoadSceneFailure(void*,
                                                  const engine::LoadSceneFailureEventArgs& e) {
  engine::Log::Error("scene {} did not load: {}; start-up stops here", e.sceneAssetName,
                     e.errorMessage);
}

// Clearing the flag first makes repeated calls harmless. Each removal names the same event id,
// object and method as its subscription in OnEnter.
void ProcedureChangeScene::Unsubscribe() {
  if (!m_subscribed) return;
  m_subscribed = false;
  // GameEntry may no longer hold an event pool when the procedure is left, and then there is
  // nothing to unsubscribe from.
  if (GameEntry::Services().event == nullptr) return;
  engine::EventPool& events = GameEntry::Event();
  events.Unsubscribe(engine::LoadSceneSuccessEventArgs::EventId, this,
                     &ProcedureChangeScene::HandleLoadSceneSuccess);
  events.Unsubscribe(engine::LoadSceneFailureEventArgs::EventId, this,
                     &ProcedureChangeScene::HandleLoadSceneFailure);
}

}  // namespace game
