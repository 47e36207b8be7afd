/*
 * Fills mesh renderers, cameras and sprite renderers from JSON fields and registers those readers
 * under their type names. Camera values start from what the component already holds, so an absent
 * field changes nothing, and those with a range go through setters whose refusal is reported under
 * the field's name.
 */
#include "engine/render/RenderComponents.h"

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"

namespace engine {
namespace {

// "enabled" is the component's own flag; set before the component is attached, so no
// OnEnable / OnDisable runs for it here.
void ReadEnabled(Component& c, FieldReader& r) {
  bool enabled = c.enabled();
  if (r.ReadOptional("enabled", enabled)) c.SetEnabled(enabled);
}

void ReadMeshRenderer(MeshRenderer& m, FieldReader& r) {
  std::string mesh;
  std::vector<std::string> materials;
  r.ReadOptional("mesh", mesh);
  r.ReadOptional("materials", materials);
  // One empty path rejects the whole list. Returning here leaves the component untouched, since
  // the paths are still locals.
  for (size_t i = 0; i < materials.size(); ++i) {
    if (materials[i].empty()) {
      r.Fail("materials", "material [" + std::to_string(i) + "] is an empty path");
      return;
    }
  }
  ReadEnabled(m, r);
  m.SetAssetPaths(std::move(mesh), std::move(materials));
}

void ReadCamera(Camera& c, FieldReader& r) {
  float fov = c.fieldOfView();
  if (r.ReadOptional("fieldOfView", fov) && !c.SetFieldOfView(fov))
    r.Fail("fieldOfView", "must lie between 0 and 180 degrees");
  float nearPlane = c.nearClipPlane();
  float farPlane = c.farClipPlane();
  r.ReadOptional("nearClipPlane", nearPlane);
  r.ReadOptional("farClipPlane", farPlane);
  // The planes are set as a pair because each limits the other: near 5 with far 2 is blamed on
  // farClipPlane, near 0 on nearClipPlane. After an earlier failure the pair is not tried.
  if (r.ok() && !c.SetClipPlanes(nearPlane, farPlane))
    r.Fail(nearPlane <= 0.0f ? "nearClipPlane" : "farClipPlane", "clip planes need 0 < near < far");
  r.ReadOptional("orthographic", c.orthographic);
  float size = c.orthographicSize();
  if (r.ReadOptional("orthographicSize", size) && !c.SetOrthographicSize(size))
    r.Fail("orthographicSize", "must be above 0");
  bool mainTagged = c.mainTagged();
  if (r.ReadOptional("main", mainTagged)) c.SetMainTagged(mainTagged);
  ReadEnabled(c, r);
}

void ReadSpriteRenderer(SpriteRenderer& s, FieldReader& r) {
  r.ReadOptional("sprite", s.sprite);
  r.ReadOptional("color", s.color);
  r.ReadOptional("pivot", s.pivot);
  ReadEnabled(s, r);
}

}  // namespace

bool RegisterRenderComponents(ComponentRegistry& registry) {
  bool ok = registry.Register<MeshRenderer>("MeshRenderer", ReadMeshRenderer);
  // Register runs before ok is tested, so one refused name does not skip the types after it.
  ok = registry.Register<Camera>("Camera", ReadCamera) && ok;
  ok = registry.Register<SpriteRenderer>("SpriteRenderer", ReadSpriteRenderer) && ok;
  return ok;
}

}  // namespace engine
