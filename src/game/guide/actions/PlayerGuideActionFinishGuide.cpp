/*
 * Marks a guide as finished in the player's progress and then announces it with an event, all in
 * OnStart.
 */
#include "game/guide/actions/PlayerGuideActionFinishGuide.h"

#include "engine/bt/PortBinder.h"
#include "engine/framework/EventPool.h"
#include "game/guide/GuideActionSupport.h"
#include "game/guide/GuideLiterals.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/GuideFinishEvent.h"
#include "game/procedure/GameEntry.h"

namespace game {

void PlayerGuideActionFinishGuide::DeclarePorts(engine::bt::PortBinder& p) {
  p.RequiredInput("guideType", guideType);
}

void PlayerGuideActionFinishGuide::OnStart() {
  // Progress is updated before the event is fired, so a handler that reads it finds the guide
  // already recorded. Without a progress manager the event still goes out.
  if (GuideDataMgr* progress = GuideActionSupport::Progress())
    progress->FinishGuideType(guideType.get());
  if (engine::EventPool* events = GameEntry::Services().event) {
    auto* finish = GuideFinishEvent::Create();
    finish->guideType = guideType.get();
    events->Fire(this, finish);
  }
}

engine::bt::TaskStatus PlayerGuideActionFinishGuide::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
