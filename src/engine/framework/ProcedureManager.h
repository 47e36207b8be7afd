#pragma once

#include <memory>
#include <vector>

#include "engine/framework/Fsm.h"

namespace engine {

class ProcedureManager;
using ProcedureOwner = Fsm<ProcedureManager>;

// A procedure is a state of the game's top-level flow (launch, loading, the running game).
class ProcedureBase : public FsmState<ProcedureManager> {};

// Runs the procedure machine: Initialize builds it (every OnInit), StartProcedure enters the
// entrance procedure, Update ticks the current one each frame.
class ProcedureManager {
 public:
  ProcedureManager() = default;
  ~ProcedureManager() { Shutdown(); }

  void Initialize(std::vector<std::unique_ptr<ProcedureBase>> procedures);
  template <typename T>
  bool StartProcedure() {
    return m_fsm && m_fsm->template Start<T>();
  }
  void Update(float elapse, float realElapse) {
    if (m_fsm) m_fsm->Update(elapse, realElapse);
  }
  void Shutdown() {
    if (m_fsm) m_fsm->Shutdown();
    m_fsm.reset();
  }

  ProcedureBase* CurrentProcedure() const {
    return m_fsm ? static_cast<ProcedureBase*>(m_fsm->CurrentState()) : nullptr;
  }
  float CurrentProcedureTime() const { return m_fsm ? m_fsm->CurrentStateTime() : 0.0f; }
  template <typename T>
  T* GetProcedure() const {
    return m_fsm ? m_fsm->template GetState<T>() : nullptr;
  }
  ProcedureOwner* Owner() { return m_fsm.get(); }

 private:
  std::unique_ptr<ProcedureOwner> m_fsm;
};

}  // namespace engine
