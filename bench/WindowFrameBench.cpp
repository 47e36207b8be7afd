// One rendered frame of a late-game map (every position unlocked, an hour of play in its
// piles) in a hidden window: the CPU time of the frame (the game, the scene and item draws
// issued, the UI drawn) and the draw calls per frame. GpuFinished also waits for the GPU; under
// a virtual display that time is Mesa's software rasteriser, so it is reported on its own.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "apps/window/GmPanel.h"
#include "apps/window/WindowGame.h"
#include "render_gl/GlRenderBackend.h"
#include "render_gl/GlWindow.h"
#include "support/TempDir.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct LateGame {
  testsupport::TempDir data{"stackworks-bench-window"};
  std::unique_ptr<apps::WindowGame> game;

  LateGame() {
    apps::WindowGameOptions options;
    options.window.width = 540;
    options.window.height = 1200;
    options.window.hidden = true;
    options.window.vsync = false;
    options.dataDir = data.path();
    options.contentRoot = std::filesystem::path(STACKWORKS_BINARY_DIR) / "content";
    game = std::make_unique<apps::WindowGame>(std::move(options));
    for (int i = 0; i < 1800 && apps::GmPanel::UnlockAll() == 0; ++i) game->Frame(kDt);
    for (int i = 0; i < 1200; ++i) game->Frame(kDt);  // the new stations fill their piles
  }
};

void Run(benchmark::State& state, bool waitForGpu) {
  if (const auto reason = engine::GlWindow::CannotOpen()) {
    state.SkipWithError(("no OpenGL window: " + *reason).c_str());
    return;
  }
  LateGame late;
  int64_t draws = 0;
  for (auto _ : state) {
    late.game->Frame(kDt);
    late.game->Present();
    if (waitForGpu) glFinish();
    draws += late.game->backend().lastFrameStats().drawCalls();
  }
  state.counters["draw_calls_per_frame"] =
      benchmark::Counter(static_cast<double>(draws) / static_cast<double>(state.iterations()));
}

void BM_WindowFrame_LateGame(benchmark::State& state) {
  Run(state, false);
}
void BM_WindowFrame_LateGame_GpuFinished(benchmark::State& state) {
  Run(state, true);
}

BENCHMARK(BM_WindowFrame_LateGame)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_WindowFrame_LateGame_GpuFinished)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
