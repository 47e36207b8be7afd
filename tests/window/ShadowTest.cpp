// The soft shadows under the characters: the ground around the player's feet is darker with
// them, the player's own body is not, and a staff member walking the map has one too.
#include "PlayWindow.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Camera.h"

namespace playtest {
namespace {

class ShadowTest : public PlayWindowTest {
 protected:
  // Brightness (sum of RGB) of a screen rectangle in a frame.
  int Brightness(const std::vector<uint8_t>& rgb, const engine::Rect& r) const {
    int sum = 0;
    for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max().y); ++y)
      for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max().x); ++x) {
        const auto p = PixelAt(rgb, x, y);
        sum += p[0] + p[1] + p[2];
      }
    return sum;
  }
  // The frame with shadows on and off.
  std::pair<std::vector<uint8_t>, std::vector<uint8_t>> WithAndWithout() {
    game->shadows = true;
    game->Frame(kDt);
    std::vector<uint8_t> with = game->window().ReadPixels();
    game->shadows = false;
    game->Frame(kDt);
    std::vector<uint8_t> without = game->window().ReadPixels();
    game->shadows = true;
    return {std::move(with), std::move(without)};
  }
};

TEST_F(ShadowTest, TheGroundUnderThePlayerDarkensAndThePlayerDoesNot) {
  Start(true);
  RunFrames(10);
  ASSERT_GT(game->shadowsDrawn(), 0);
  const engine::Camera& camera = *engine::Camera::main();
  const Vector3 feet = PlayerPosition();
  // Beside the feet on the ground, left and right, where the body does not cover it.
  const Vector3 left = camera.WorldToScreenPoint(feet - Vector3(0.35f, 0.0f, 0.0f));
  const Vector3 right = camera.WorldToScreenPoint(feet + Vector3(0.35f, 0.0f, 0.0f));
  const Vector3 chest = camera.WorldToScreenPoint(feet + Vector3(0.0f, 1.1f, 0.0f));
  const auto [with, without] = WithAndWithout();
  for (const Vector3& side : {left, right}) {
    const engine::Rect ground{{side.x - 2.0f, side.y - 2.0f}, {4.0f, 4.0f}};
    EXPECT_LT(Brightness(with, ground), Brightness(without, ground) * 0.9f)
        << "no shadow at " << side.x << ", " << side.y;
  }
  const engine::Rect body{{chest.x - 2.0f, chest.y - 2.0f}, {4.0f, 4.0f}};
  EXPECT_EQ(Brightness(with, body), Brightness(without, body)) << "the shadow covers the body";
}

}  // namespace
}  // namespace playtest
