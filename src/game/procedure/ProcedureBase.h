#pragma once

#include <string_view>

#include "engine/framework/ProcedureManager.h"

namespace game {

using ProcedureOwner = engine::ProcedureOwner;

// The base of the game's procedures. It adds no state to the framework's procedure; it only
// gives them the one way they write start-up timing marks.
class ProcedureBase : public engine::ProcedureBase {
 public:
  // Tag of every start-up timing mark.
  static constexpr const char* kStartTimeTag = "startTime";

  ~ProcedureBase() override = 0;

 protected:
  // A start-up timing mark: the milliseconds since the previous mark, through the backend
  // client's cost-time log.
  static void MarkStartTime(std::string_view message);
};

}  // namespace game
