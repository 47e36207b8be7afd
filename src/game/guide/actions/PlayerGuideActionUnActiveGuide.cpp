/*
 * Asks the guide progress data to release the active guide in OnStart, then reports Success from
 * OnUpdate.
 */
#include "game/guide/actions/PlayerGuideActionUnActiveGuide.h"

#include "engine/bt/PortBinder.h"
#include "game/guide/GuideActionSupport.h"
#include "game/guide/GuideLiterals.h"
#include "game/playerdata/GuideDataMgr.h"

namespace game {

void PlayerGuideActionUnActiveGuide::DeclarePorts(engine::bt::PortBinder& p) {
  p.Input("guideType", guideType);
}

void PlayerGuideActionUnActiveGuide::OnStart() {
  // Without progress data the request is dropped, and the graph goes on regardless.
  if (GuideDataMgr* progress = GuideActionSupport::Progress())
    progress->UnActiveGuide(guideType.get());
}

engine::bt::TaskStatus PlayerGuideActionUnActiveGuide::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
