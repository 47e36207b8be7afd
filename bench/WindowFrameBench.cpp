// One rendered frame of a late-game map (every position unlocked, an hour of play in its
// piles) in a hidden window.
//
// BM_WindowFrame_LateGame times the CPU of the frame on the frame thread: the game's update,
// the scene and item draws issued, the UI laid out, built and handed to OpenGL. Presenting and
// waiting for the GPU happen outside the timed part. Under a virtual display the "GPU" is
// Mesa's software renderer, which does its vertex work on the thread that calls OpenGL; so,
// unless the environment says otherwise, Mesa's own GL thread is switched on (mesa_glthread)
// and the driver's work runs there: what is left on the frame thread is our code and the
// recording of the GL commands. Run with mesa_glthread=false to see the figure with Mesa's
// vertex work on the frame thread.
//
// BM_WindowFrame_LateGame_GpuFinished times the whole frame with Present and a glFinish: its
// wall time is dominated by the software rasteriser, so it is reported on its own.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "apps/window/GmPanel.h"
#include "apps/window/WindowGame.h"
#include "render_gl/GlRenderBackend.h"
#include "render_gl/GlWindow.h"
#include "support/BenchSupport.h"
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
    for (int i = 0; i < 1200; ++i) {  // the new stations fill their piles
      game->Frame(kDt);
      game->Present();
    }
  }
};

// Mesa reads this when it opens the display, so it is set before the first window.
void KeepDriverWorkOffTheFrameThread() {
  setenv("mesa_glthread", "true", 0);
}

void Run(benchmark::State& state, bool wholeFrame) {
  KeepDriverWorkOffTheFrameThread();
  if (const auto reason = engine::GlWindow::CannotOpen()) {
    state.SkipWithError(("no OpenGL window: " + *reason).c_str());
    return;
  }
  LateGame late;
  int64_t draws = 0, items = 0, culled = 0;
  double presentCpu = 0.0;
  for (auto _ : state) {
    late.game->Frame(kDt);
    if (!wholeFrame) state.PauseTiming();
    const double before = benchsupport::ThreadCpuSeconds();
    late.game->Present();
    glFinish();
    presentCpu += benchsupport::ThreadCpuSeconds() - before;
    if (!wholeFrame) state.ResumeTiming();
    const auto& stats = late.game->backend().lastFrameStats();
    draws += stats.drawCalls();
    items += stats.instancedDraws;
    culled += stats.sceneCulled;
  }
  const auto perFrame = [&](double total) {
    return benchmark::Counter(total / static_cast<double>(state.iterations()));
  };
  state.counters["draw_calls_per_frame"] = perFrame(static_cast<double>(draws));
  state.counters["item_draws_per_frame"] = perFrame(static_cast<double>(items));
  state.counters["culled_per_frame"] = perFrame(static_cast<double>(culled));
  // The frame thread's CPU in the swap and the wait (Mesa's, not the game's).
  state.counters["present_cpu_us"] = perFrame(presentCpu * 1e6);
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
