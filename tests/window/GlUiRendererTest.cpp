// The UI's draw lists as the window draws them: every command lands where its list puts it,
// clipped to its rectangle, also past the 65536 vertices a 16-bit index reaches.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render_gl/GlWindow.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class GlUiRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const std::optional<std::string> reason = engine::GlWindow::CannotOpen();
    if (reason) GTEST_SKIP() << "no OpenGL window here: " << *reason;
    engine::GlWindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.hidden = true;
    options.vsync = false;
    window = std::make_unique<engine::GlWindow>(options);
    ASSERT_EQ(window->drawableWidth(), kWidth) << "these tests read pixels 1:1";
  }

  // Draws one UI frame over a black screen; `build` fills the background list.
  template <typename Build>
  std::vector<uint8_t> Draw(Build build) {
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    window->BeginUi();
    build(*ImGui::GetBackgroundDrawList());
    window->EndUi();
    return window->ReadPixels();
  }

  // RGB at draw-list position (x, y), origin upper left.
  static std::array<int, 3> At(const std::vector<uint8_t>& rgb, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * kWidth + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }

  std::unique_ptr<engine::GlWindow> window;
};

TEST_F(GlUiRendererTest, ShapesLandWhereTheirListPutsThem) {
  const auto rgb = Draw([](ImDrawList& list) {
    list.AddRectFilled(ImVec2(10, 20), ImVec2(60, 50), IM_COL32(255, 0, 0, 255));
    list.AddRectFilled(ImVec2(200, 150), ImVec2(300, 220), IM_COL32(0, 0, 255, 255));
  });
  EXPECT_EQ(At(rgb, 30, 30), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(At(rgb, 250, 200), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(At(rgb, 100, 100), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(At(rgb, 30, 60), (std::array<int, 3>{0, 0, 0})) << "not flipped";
  EXPECT_EQ(engine::GlWindow::DrainGlErrors(), 0);
}

TEST_F(GlUiRendererTest, HalfTransparentShapesBlendOverTheFrame) {
  const auto rgb = Draw([](ImDrawList& list) {
    list.AddRectFilled(ImVec2(0, 0), ImVec2(100, 100), IM_COL32(255, 255, 255, 255));
    list.AddRectFilled(ImVec2(0, 0), ImVec2(100, 100), IM_COL32(0, 0, 0, 128));
  });
  const auto grey = At(rgb, 50, 50);
  EXPECT_NEAR(grey[0], 127, 2);
  EXPECT_EQ(grey[0], grey[2]);
}

TEST_F(GlUiRendererTest, CommandsAreClippedToTheirRectangle) {
  const auto rgb = Draw([](ImDrawList& list) {
    list.PushClipRect(ImVec2(50, 50), ImVec2(100, 100));
    list.AddRectFilled(ImVec2(0, 0), ImVec2(kWidth, kHeight), IM_COL32(0, 255, 0, 255));
    list.PopClipRect();
  });
  EXPECT_EQ(At(rgb, 75, 75), (std::array<int, 3>{0, 255, 0}));
  for (const auto& [x, y] : {std::pair{40, 75}, {110, 75}, {75, 40}, {75, 110}})
    EXPECT_EQ(At(rgb, x, y), (std::array<int, 3>{0, 0, 0})) << x << ", " << y;
}

// More vertices than a 16-bit index reaches: the later commands start at a vertex offset.
TEST_F(GlUiRendererTest, AListPastSixtyFiveThousandVerticesDrawsItsLastShapes) {
  const auto rgb = Draw([](ImDrawList& list) {
    for (int i = 0; i < 20000; ++i)  // 80,000 vertices of small dark squares
      list.AddRectFilled(ImVec2(static_cast<float>(i % 100), 0.0f),
                         ImVec2(static_cast<float>(i % 100) + 1.0f, 1.0f),
                         IM_COL32(10, 10, 10, 255));
    list.AddRectFilled(ImVec2(150, 100), ImVec2(200, 150), IM_COL32(255, 255, 0, 255));
  });
  EXPECT_EQ(At(rgb, 175, 125), (std::array<int, 3>{255, 255, 0}));
  EXPECT_EQ(At(rgb, 120, 125), (std::array<int, 3>{0, 0, 0}));
}

}  // namespace
