/*
 * Turns a list of procedures into the states of a new machine, tearing down the previous machine
 * first.
 */
#include "engine/framework/ProcedureManager.h"

namespace engine {

void ProcedureManager::Initialize(std::vector<std::unique_ptr<ProcedureBase>> procedures) {
  Shutdown();
  std::vector<std::unique_ptr<FsmState<ProcedureManager>>> states;
  states.reserve(procedures.size());
  for (auto& p : procedures) states.push_back(std::move(p));
  m_fsm = std::make_unique<ProcedureOwner>(*this, std::move(states));
}

}  // namespace engine
