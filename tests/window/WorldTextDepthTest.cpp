// World-space texts and images (unlock points' rings and gold, tips, billboards) are seen as
// the scene's own objects are: a station standing between one and the camera hides it, and one
// with nothing in front shows.
#include "PlayWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Prefab.h"
#include "engine/ui/Canvas.h"

namespace playtest {
namespace {

// A billboard of our own: a magenta badge with a number on it, 1.6 x 0.8 world units.
constexpr const char* kBillboard = R"({"objects": [{"name": "DepthBillboard", "components": [
    {"type": "Canvas", "renderMode": "WorldSpace"},
    {"type": "RectTransform", "sizeDelta": [160, 80]}], "children": [
  {"name": "Badge", "components": [{"type": "RectTransform", "sizeDelta": [160, 80]},
    {"type": "Image", "color": "#ff00ffff", "raycastTarget": false}]},
  {"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [160, 80]},
    {"type": "Text", "text": "88", "fontSize": 60, "color": "#ffffffff",
     "alignment": "MiddleCenter", "raycastTarget": false}]}]}]})";

class WorldTextDepthTest : public PlayWindowTest {
 protected:
  // The opaque station in view whose middle is nearest the middle of the screen.
  static const engine::MeshRenderer* StationInView() {
    const engine::MeshRenderer* best = nullptr;
    float bestOff = 1e9f;
    for (const engine::MeshRenderer* r : engine::MeshRenderer::activeRenderers()) {
      if (!r->mesh() || r->mesh()->name().find("Machine") == std::string::npos) continue;
      if (!r->sharedMaterial() || r->sharedMaterial()->color().a < 1.0f) continue;
      const Vector3 v = engine::Camera::main()->WorldToViewportPoint(r->worldBounds().center);
      if (v.z <= 0.0f || v.x < 0.1f || v.x > 0.9f || v.y < 0.2f || v.y > 0.8f) continue;
      const float off = glm::length(Vector2(v.x - 0.5f, v.y - 0.5f));
      if (off < bestOff) best = r, bestOff = off;
    }
    return best;
  }

  // What the billboard adds around its middle at `where`, facing the camera.
  int ShownAt(engine::GameObject& billboard, const Vector3& where) {
    const engine::Camera& camera = *engine::Camera::main();
    billboard.transform()->SetPosition(where);
    billboard.transform()->SetRotation(camera.transform()->rotation());
    billboard.SetActive(true);
    game->Frame(kDt);
    const std::vector<uint8_t> with = game->window().ReadPixels();
    billboard.SetActive(false);
    game->Frame(kDt);
    const Vector3 at = camera.WorldToScreenPoint(where);
    return Differing(with, game->window().ReadPixels(),
                     {{at.x - 6.0f, at.y - 6.0f}, {12.0f, 12.0f}});
  }
};

TEST_F(WorldTextDepthTest, AStationInFrontHidesAWorldTextAndNothingInFrontShowsIt) {
  Start(true);
  RunFrames(10);
  engine::Scene& scene = *engine::Application::Instance()->Services().scene->GetActiveScene();
  auto loaded = engine::Prefab::Parse(kBillboard, "depth_billboard.json");
  ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
  engine::GameObject* billboard = scene.Instantiate(*loaded.prefab);
  ASSERT_NE(billboard, nullptr);
  billboard->transform()->SetLocalScale(Vector3(0.01f));
  const engine::MeshRenderer* station = StationInView();
  ASSERT_NE(station, nullptr) << "no station in view";

  // The station lifted to halfway between the camera and where it stood: an opaque box
  // floating in front of that place, twice as big on screen as the place's own things.
  const Vector3 eye = engine::Camera::main()->transform()->position();
  const engine::Bounds box = station->worldBounds();
  const Vector3 place = box.center;
  engine::Transform& lifted = *station->gameObject()->transform();
  lifted.SetPosition(lifted.position() + (eye + (place - eye) * 0.5f - box.center));
  // As far away, on the side of the floating station's silhouette with more room.
  const engine::Camera& camera = *engine::Camera::main();
  const engine::Bounds floating = station->worldBounds();
  float left = 1.0f, right = 0.0f;
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f,
                       (corner & 4) ? 1.0f : -1.0f);
    const float x = camera.WorldToViewportPoint(floating.center + floating.extents * sign).x;
    left = std::min(left, x);
    right = std::max(right, x);
  }
  const Vector3 seen = camera.WorldToViewportPoint(place);
  const float besideX = left > 1.0f - right ? 0.5f * left : 0.5f * (1.0f + right);
  ASSERT_TRUE(left > 0.15f || right < 0.85f) << "the station fills the view";
  const Vector3 beside = camera.ViewportToWorldPoint(Vector3(besideX, seen.y, seen.z)) - place;
  struct Case {
    const char* name;
    Vector3 where;
    bool shows;
  };
  const Case cases[] = {
      {"behind the station", place, false},
      {"in front of the station", eye + (place - eye) * 0.3f, true},
      {"as far, beside the station", place + beside, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector3 at = engine::Camera::main()->WorldToViewportPoint(c.where);
    ASSERT_TRUE(at.z > 0.0f && at.x > 0.05f && at.x < 0.95f && at.y > 0.05f && at.y < 0.95f)
        << "off screen at " << at.x << ", " << at.y;
    const int added = ShownAt(*billboard, c.where);
    if (c.shows)
      EXPECT_GT(added, 100) << "not drawn";
    else
      EXPECT_EQ(added, 0) << "drawn through the station";
  }
}

// The unlock point's own ring and gold, lying on the floor, are not hidden by that floor.
TEST_F(WorldTextDepthTest, AnUnlockPointsRingIsNotHiddenByTheFloorItLiesOn) {
  Start(true);
  RunFrames(10);
  engine::GameObject* ring = nullptr;
  for (engine::Canvas* c : engine::Canvas::ActiveCanvases())
    if (!c->rootCanvas()->isScreenSpace() && c->gameObject()->name() == "UnlockUi" &&
        engine::Camera::main()->WorldToViewportPoint(c->transform()->position()).z > 0.0f)
      ring = c->gameObject();
  ASSERT_NE(ring, nullptr) << "no unlock point on the map";
  // The camera over the point, as it stands over the player.
  engine::Camera::main()->transform()->SetPosition(ring->transform()->position() +
                                                   Vector3(0.0f, 11.0f, -9.0f));
  game->Frame(kDt);
  const std::vector<uint8_t> with = game->window().ReadPixels();
  ring->SetActive(false);
  game->Frame(kDt);
  const Vector3 at = engine::Camera::main()->WorldToScreenPoint(ring->transform()->position());
  const engine::Rect around{{at.x - 30.0f, at.y - 20.0f}, {60.0f, 40.0f}};
  EXPECT_GT(Differing(with, game->window().ReadPixels(), around), 300);
  ring->SetActive(true);
}

}  // namespace
}  // namespace playtest
