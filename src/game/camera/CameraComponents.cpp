/*
 * Connects the two camera component types to the scene loader: registration pairs a type name with
 * a reader function, which copies scene fields into the component and reports bad values through
 * the FieldReader.
 */
#include "game/camera/CameraComponents.h"

#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "engine/tween/Easing.h"
#include "game/camera/CameraFollow.h"
#include "game/camera/SimpleBillboard.h"

namespace game {
namespace {

// The type is read as a plain int so that its range is checked before the cast; a rejected number
// leaves info.infoType as it was.
void ReadOffsetInfo(engine::FieldReader& r, CameraOffsetInfo& info) {
  int type = 0;
  if (r.Read("infoType", type)) {
    if (type < 0 || type >= kInfoTypeCount)
      r.Fail("infoType", "unknown view " + std::to_string(type) + " (0 to " +
                             std::to_string(kInfoTypeCount - 1) + ")");
    else
      info.infoType = static_cast<InfoType>(type);
  }
  r.Read("offsetPos", info.offsetPos);
  r.Read("rot", info.rot);
}

void ReadCameraFollow(CameraFollow& c, engine::FieldReader& r) {
  // The search for a normal view is skipped once reading has failed, so a bad entry is not also
  // reported as a missing view.
  if (r.ReadList("listSpecialCameraInfo", c.listSpecialCameraInfo, ReadOffsetInfo) && r.ok()) {
    bool hasNormal = false;
    for (const CameraOffsetInfo& info : c.listSpecialCameraInfo)
      hasNormal = hasNormal || info.infoType == InfoType::Nor;
    if (!hasNormal) r.Fail("listSpecialCameraInfo", "needs the normal view (infoType 0)");
  }
  // Written as a negated >= so that NaN, which fails every comparison, is rejected too.
  if (r.ReadOptional("durationTime", c.durationTime) && !(c.durationTime >= 0.0f))
    r.Fail("durationTime", "must be 0 or more");
  std::string ease;
  if (r.ReadOptional("Ease", ease)) {
    if (std::optional<engine::Ease> parsed = engine::Easing::Parse(ease))
      c.Ease = *parsed;
    else
      r.Fail("Ease", "unknown easing '" + ease + "'");
  }
}

void ReadSimpleBillboard(SimpleBillboard&, engine::FieldReader&) {}

}  // namespace

void RegisterCameraComponents(engine::ComponentRegistry& registry) {
  // Looking the name up first makes a repeated call skip a type that is already registered.
  if (!registry.Find("CameraFollow"))
    registry.Register<CameraFollow>("CameraFollow", ReadCameraFollow);
  if (!registry.Find("SimpleBillboard"))
    registry.Register<SimpleBillboard>("SimpleBillboard", ReadSimpleBillboard);
}

void RegisterCameraComponents() {
  RegisterCameraComponents(engine::ComponentRegistry::Default());
}

}  // namespace game
