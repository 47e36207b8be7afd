/*
 * Makes the guide's building blocks known to the engine by name: the GuideUiBeat component, with a
 * function that reads its fields, and the behaviour-tree tasks, which are registered by type
 * alone. Register fills the engine's default registry and factory, while the two functions it
 * calls accept any other instance. Each of those returns early when its marker name is already
 * present, so repeated calls are harmless. TaskNames repeats the task names as plain data and does
 * not consult a factory.
 */
#include "game/guide/GuideActions.h"

#include "engine/bt/TaskFactory.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "game/guide/GuideUiBeat.h"
#include "game/guide/actions/PlayerGuideActionAttachGb.h"
#include "game/guide/actions/PlayerGuideActionChangeImgColor.h"
#include "game/guide/actions/PlayerGuideActionDelGb.h"
#include "game/guide/actions/PlayerGuideActionFinishGuide.h"
#include "game/guide/actions/PlayerGuideActionHideGb.h"
#include "game/guide/actions/PlayerGuideActionMoveCameraToPlayer.h"
#include "game/guide/actions/PlayerGuideActionMoveCameraToTargetPos.h"
#include "game/guide/actions/PlayerGuideActionMovePlayer.h"
#include "game/guide/actions/PlayerGuideActionMoveStaff.h"
#include "game/guide/actions/PlayerGuideActionOpenUI.h"
#include "game/guide/actions/PlayerGuideActionPlayStaffAni.h"
#include "game/guide/actions/PlayerGuideActionPointUi.h"
#include "game/guide/actions/PlayerGuideActionPlayerCtrlEnable.h"
#include "game/guide/actions/PlayerGuideActionRemoveBev.h"
#include "game/guide/actions/PlayerGuideActionSetPlayerDirToTarget.h"
#include "game/guide/actions/PlayerGuideActionSetPlayerPosRot.h"
#include "game/guide/actions/PlayerGuideActionSetStaffDirToPlayer.h"
#include "game/guide/actions/PlayerGuideActionSetStaffPosRot.h"
#include "game/guide/actions/PlayerGuideActionShowGb.h"
#include "game/guide/actions/PlayerGuideActionStopPlayerMove.h"
#include "game/guide/actions/PlayerGuideActionUnActiveGuide.h"
#include "game/guide/actions/PlayerGuideActionUnlockArea.h"
#include "game/guide/actions/PlayerGuideActionWaitCommonEvent.h"
#include "game/guide/actions/PlayerGuideActionWaitGetCoffee.h"
#include "game/guide/actions/PlayerGuideActionWaitGiveCoffee.h"
#include "game/guide/actions/PlayerGuideActionWaitPickUpMoney.h"
#include "game/guide/actions/PlayerGuideActionWaitSeconds.h"
#include "game/guide/actions/PlayerGuideActionWaitStopStaffBelazy.h"
#include "game/guide/actions/PlayerGuideWaitCollectItem.h"
#include "game/guide/actions/PlayerGuideWaitDeliverItem.h"
#include "game/guide/actions/PlayerGuideWaitUnlockPos.h"

namespace game {
namespace {

// Reads an easing by its name into `out`. When the field is not read, or its text is no known
// easing, `out` keeps the value it came with, so the component's own default stands; an unknown
// name is also reported against the field.
void ReadEase(engine::FieldReader& r, const char* name, engine::Ease& out) {
  std::string text;
  if (!r.ReadOptional(name, text)) return;
  if (std::optional<engine::Ease> parsed = engine::Easing::Parse(text))
    out = *parsed;
  else
    r.Fail(name, "'" + text + "' is not an easing");
}

// Fills a GuideUiBeat from its stored fields. All of them are optional, so the component's
// defaults remain for those left out. RegisterComponents hands this function to the registry along
// with the type.
void ReadUiBeat(GuideUiBeat& c, engine::FieldReader& r) {
  r.ReadOptional("targetOffset", c.targetOffset);
  r.ReadOptional("toTargetTime", c.toTargetTime);
  r.ReadOptional("toStartTime", c.toStartTime);
  // Runs after both times are read, so it tests the final values, defaults included. Writing it as
  // !(x > 0) also catches NaN, which x <= 0 would let through. One report covers both legs and is
  // filed under "toTargetTime", even when it is toStartTime that is 0.
  if (!(c.toTargetTime > 0.0f) || !(c.toStartTime > 0.0f))
    r.Fail("toTargetTime", "both legs of the bounce need a time above 0");
  ReadEase(r, "moveToTargetEase", c.moveToTargetEase);
  ReadEase(r, "moveToStartEase", c.moveToStartEase);
}

}  // namespace

// Components and tasks live in separate tables with a guard each, so one set is still added when
// the other is already there.
void GuideActions::Register() {
  RegisterComponents(engine::ComponentRegistry::Default());
  RegisterTasks(engine::bt::TaskFactory::Default());
}

void GuideActions::RegisterComponents(engine::ComponentRegistry& registry) {
  // The name tested must stay the same as the name registered below, or the guard would no longer
  // notice an earlier call.
  if (registry.Find("GuideUiBeat")) return;
  registry.Register<GuideUiBeat>("GuideUiBeat", ReadUiBeat);
}

// Ties each task type to its class name as text, the key the factory knows it by. Changing a
// string here changes that key even though the class stays the same, so anything that refers to
// the task by name has to change with it.
void GuideActions::RegisterTasks(engine::bt::TaskFactory& factory) {
  // One name stands for the whole set: if it is present, none of the others is checked or added. A
  // task registered elsewhere under this name would therefore keep all the rest out, and this line
  // must follow if that task is renamed.
  if (factory.Has("PlayerGuideActionFinishGuide")) return;
  factory.Register<PlayerGuideActionAttachGb>("PlayerGuideActionAttachGb");
  factory.Register<PlayerGuideActionChangeImgColor>("PlayerGuideActionChangeImgColor");
  factory.Register<PlayerGuideActionDelGb>("PlayerGuideActionDelGb");
  factory.Register<PlayerGuideActionFinishGuide>("PlayerGuideActionFinishGuide");
  factory.Register<PlayerGuideActionHideGb>("PlayerGuideActionHideGb");
  factory.Register<PlayerGuideActionMoveCameraToPlayer>("PlayerGuideActionMoveCameraToPlayer");
  factory.Register<PlayerGuideActionMoveCameraToTargetPos>(
      "PlayerGuideActionMoveCameraToTargetPos");
  factory.Register<PlayerGuideActionMovePlayer>("PlayerGuideActionMovePlayer");
  factory.Register<PlayerGuideActionMoveStaff>("PlayerGuideActionMoveStaff");
  factory.Register<PlayerGuideActionOpenUI>("PlayerGuideActionOpenUI");
  factory.Register<PlayerGuideActionPlayStaffAni>("PlayerGuideActionPlayStaffAni");
  factory.Register<PlayerGuideActionPointUi>("PlayerGuideActionPointUi");
  factory.Register<PlayerGuideActionPlayerCtrlEnable>("PlayerGuideActionPlayerCtrlEnable");
  factory.Register<PlayerGuideActionRemoveBev>("PlayerGuideActionRemoveBev");
  factory.Register<PlayerGuideActionSetPlayerDirToTarget>("PlayerGuideActionSetPlayerDirToTarget");
  factory.Register<PlayerGuideActionSetPlayerPosRot>("PlayerGuideActionSetPlayerPosRot");
  factory.Register<PlayerGuideActionSetStaffDirToPlayer>("PlayerGuideActionSetStaffDirToPlayer");
  factory.Register<PlayerGuideActionSetStaffPosRot>("PlayerGuideActionSetStaffPosRot");
  factory.Register<PlayerGuideActionShowGb>("PlayerGuideActionShowGb");
  factory.Register<PlayerGuideActionStopPlayerMove>("PlayerGuideActionStopPlayerMove");
  factory.Register<PlayerGuideActionUnActiveGuide>("PlayerGuideActionUnActiveGuide");
  factory.Register<PlayerGuideActionUnlockArea>("PlayerGuideActionUnlockArea");
  factory.Register<PlayerGuideActionWaitCommonEvent>("PlayerGuideActionWaitCommonEvent");
  factory.Register<PlayerGuideActionWaitGetCoffee>("PlayerGuideActionWaitGetCoffee");
  factory.Register<PlayerGuideActionWaitGiveCoffee>("PlayerGuideActionWaitGiveCoffee");
  factory.Register<PlayerGuideActionWaitPickUpMoney>("PlayerGuideActionWaitPickUpMoney");
  factory.Register<PlayerGuideActionWaitSeconds>("PlayerGuideActionWaitSeconds");
  factory.Register<PlayerGuideActionWaitStopStaffBelazy>("PlayerGuideActionWaitStopStaffBelazy");
  // These last three names have no "Action" in them, unlike the ones above; the strings follow the
  // class names exactly.
  factory.Register<PlayerGuideWaitCollectItem>("PlayerGuideWaitCollectItem");
  factory.Register<PlayerGuideWaitDeliverItem>("PlayerGuideWaitDeliverItem");
  factory.Register<PlayerGuideWaitUnlockPos>("PlayerGuideWaitUnlockPos");
}

// A hand-kept copy of the names in RegisterTasks, in the same order. Nothing links the two lists,
// so a new task needs its include, a Register line and an entry here. The result is a new vector
// on each call and is the same whether or not the tasks have been registered yet.
std::vector<std::string> GuideActions::TaskNames() {
  return {
      "PlayerGuideActionAttachGb",
      "PlayerGuideActionChangeImgColor",
      "PlayerGuideActionDelGb",
      "PlayerGuideActionFinishGuide",
      "PlayerGuideActionHideGb",
      "PlayerGuideActionMoveCameraToPlayer",
      "PlayerGuideActionMoveCameraToTargetPos",
      "PlayerGuideActionMovePlayer",
      "PlayerGuideActionMoveStaff",
      "PlayerGuideActionOpenUI",
      "PlayerGuideActionPlayStaffAni",
      "PlayerGuideActionPointUi",
      "PlayerGuideActionPlayerCtrlEnable",
      "PlayerGuideActionRemoveBev",
      "PlayerGuideActionSetPlayerDirToTarget",
      "PlayerGuideActionSetPlayerPosRot",
      "PlayerGuideActionSetStaffDirToPlayer",
      "PlayerGuideActionSetStaffPosRot",
      "PlayerGuideActionShowGb",
      "PlayerGuideActionStopPlayerMove",
      "PlayerGuideActionUnActiveGuide",
      "PlayerGuideActionUnlockArea",
      "PlayerGuideActionWaitCommonEvent",
      "PlayerGuideActionWaitGetCoffee",
      "PlayerGuideActionWaitGiveCoffee",
      "PlayerGuideActionWaitPickUpMoney",
      "PlayerGuideActionWaitSeconds",
      "PlayerGuideActionWaitStopStaffBelazy",
      "PlayerGuideWaitCollectItem",
      "PlayerGuideWaitDeliverItem",
      "PlayerGuideWaitUnlockPos",
  };
}

}  // namespace game
