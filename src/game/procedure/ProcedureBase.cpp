/*
 * Forwards start-up timing marks under one shared tag, and defines the pure virtual destructor
 * that derived destructors still call.
 */
#include "game/procedure/ProcedureBase.h"

#include "game/backend/ZebSDKMgr.h"

namespace game {

ProcedureBase::~ProcedureBase() = default;

void ProcedureBase::MarkStartTime(std::string_view message) {
  ZebSDKMgr::LogCostTime(kStartTimeTag, message);
}

}  // namespace game
