/*
 * Turns scene-file fields into settings on the navigation components. Registration pairs each
 * component name with a reader function, and the floor and obstacle types share one. A reader
 * starts from the component's current values, so an omitted field leaves its setting as it was,
 * and numbers are checked before they reach a setter.
 */
#include "engine/nav/NavComponents.h"

#include <cmath>

#include "engine/nav/NavFloor.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/scene/FieldReader.h"

namespace engine {
namespace {

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void ReadVolume(NavVolume& c, FieldReader& r) {
  Vector3 center = c.center();
  if (r.ReadOptional("center", center)) {
    if (!Finite(center))
      r.Fail("center", "must be finite");
    else
      c.SetCenter(center);
  }
  Vector3 size = c.size();
  if (r.ReadOptional("size", size)) {
    // One flat edge is enough to reject the whole size: [2, 0, 2] fails and the component keeps
    // its former size.
    if (!Finite(size) || !(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f))
      r.Fail("size", "every edge must be positive and finite");
    else
      c.SetSize(size);
  }
}

// A value that must be finite and not negative (positive with `positive`).
bool ReadAmount(FieldReader& r, const char* name, float& value, bool positive = false) {
  // Parsed into a copy, so the caller's value stays untouched when the field is absent or
  // rejected.
  float v = value;
  if (!r.ReadOptional(name, v)) return false;
  if (!std::isfinite(v) || v < 0.0f || (positive && v == 0.0f))
    return r.Fail(name,
                  positive ? "must be positive and finite" : "must be finite and not negative");
  value = v;
  return true;
}

void ReadAgent(NavMeshAgent& c, FieldReader& r) {
  NavAgentParams p = c.params();
  ReadAmount(r, "speed", p.speed);
  ReadAmount(r, "acceleration", p.acceleration);
  ReadAmount(r, "stoppingDistance", p.stoppingDistance);
  ReadAmount(r, "radius", p.radius, true);
  ReadAmount(r, "height", p.height, true);
  // The five values above are applied together or not at all: a radius of 0 also holds back a
  // valid speed.
  if (!r.ok()) return;
  c.SetSpeed(p.speed);
  c.SetAcceleration(p.acceleration);
  c.SetStoppingDistance(p.stoppingDistance);
  c.SetRadius(p.radius);
  c.SetHeight(p.height);
  float angular = c.angularSpeed();
  if (ReadAmount(r, "angularSpeed", angular)) c.SetAngularSpeed(angular);
  bool rotate = c.updateRotation();
  if (r.ReadOptional("updateRotation", rotate)) c.SetUpdateRotation(rotate);
  bool enabled = c.enabled();
  if (r.ReadOptional("enabled", enabled)) c.SetEnabled(enabled);
}

}  // namespace

bool RegisterNavComponents(ComponentRegistry& registry) {
  bool ok = registry.Register<NavFloor>("NavFloor", ReadVolume);
  // Register stands left of && so that it still runs after an earlier name has failed.
  ok = registry.Register<NavObstacle>("NavObstacle", ReadVolume) && ok;
  ok = registry.Register<NavMeshAgent>("NavMeshAgent", ReadAgent) && ok;
  return ok;
}

}  // namespace engine
