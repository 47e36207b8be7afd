/*
 * Runs Lua scripts through a LuaComponent hooked into a real Application and checks loading,
 * running, error reporting and garbage collection. A test writes a script to the temporary content
 * folder, requests it with LoadLua and then advances frames, because the callback comes on a frame
 * after the request. What the callback received lands in a Loaded or Failed record, and what the
 * script did is read back from the globals of the one shared Lua state. The housekeeping tests
 * drive time instead, through whole frames or, once unhooked, by calling Tick directly.
 */
#include "game/lua/LuaComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/framework/BytesAsset.h"
#include "engine/framework/ResourceManager.h"
#include "game/procedure/GameEntry.h"
#include "support/TempDir.h"

using engine::LuaValue;
using game::GameEntry;
using game::LuaComponent;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// What a success callback delivered. The duration starts below zero, so a later check for zero or
// more shows that the callback really set it.
struct Loaded {
  int calls = 0;
  std::string name;
  std::string text;
  float duration = -1.0f;
  void* userData = nullptr;
};

struct Failed {
  int calls = 0;
  std::string name;
  std::string error;
};

// A real application over a temporary data and content folder, with the script host hooked in.
class LuaComponentTest : public ::testing::Test {
 protected:
  // The order matters: the content folder exists before the application starts on it, and
  // GameEntry receives the application's services before the host is built, since LoadLua refuses
  // to work without a resource manager.
  void SetUp() override {
    engine::ApplicationOptions options;
    options.dataDir = m_dir / "data";
    options.contentRoot = m_dir / "content";
    options.consoleLog = false;
    fs::create_directories(m_dir / "content/Res/LuaFiles");
    m_app = std::make_unique<engine::Application>(options);
    GameEntry::InitBuiltinComponents(m_app->Services());
    engine::LuaStateOptions lua;
    lua.instructionBudget = 2'000'000;  // keeps the runaway case short
    m_lua = std::make_unique<LuaComponent>(lua);
    m_lua->HookInto(*m_app);
  }
  // Takes things down in the reverse order of SetUp. The host goes first because it still gives
  // back scripts it kept loaded, which needs the resource manager. Some tests have reset the host
  // already, and resetting an empty pointer does nothing.
  void TearDown() override {
    m_lua.reset();
    GameEntry::Clear();
    m_app.reset();
  }

  void WriteScript(const std::string& name, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // a load may follow at once. An existing file of that name is replaced.
    std::ofstream(m_dir / "content/Res/LuaFiles" / name) << text;
  }
  // Scripts are requested by asset path, not by disk path: Assets/Res/LuaFiles/greet.lua stands
  // for content/Res/LuaFiles/greet.lua in the temporary folder.
  static std::string Path(const std::string& name) { return "Assets/Res/LuaFiles/" + name; }

  // Loads a script and records what the success callback received (and runs it when asked).
  void Load(const std::string& name, Loaded* out, bool run = false, void* userData = nullptr) {
    // The callback writes through the out pointer on a later frame, so the record must outlive the
    // frames that the test runs. A true result means only that the request was accepted; a missing
    // file is accepted too and fails later.
    ASSERT_TRUE(m_lua->LoadLua(
        Path(name),
        [this, out, run](const std::string& assetName, const engine::Asset* asset, float duration,
                         void* data) {
          ++out->calls;
          out->name = assetName;
          out->duration = duration;
          out->userData = data;
          ASSERT_NE(asset->AsBytes(), nullptr);
          // The text is copied into the record because the asset is not held for the test once the
          // callback returns.
          out->text = asset->AsBytes()->Bytes();
          // The script has to run inside the callback, while the asset is valid. Two loads that
          // both run leave only the later result in m_lastRun.
          if (run) m_lastRun = m_lua->RunScript(asset);
        },
        userData));
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) m_app->Frame(kFrame);
  }

  // Declared first and so destroyed last: the folder outlasts the application and the host that
  // work in it.
  testsupport::TempDir m_dir;
  std::unique_ptr<engine::Application> m_app;
  std::unique_ptr<LuaComponent> m_lua;
  engine::LuaResult m_lastRun;
};

TEST_F(LuaComponentTest, LoadLuaHandsTheScriptToTheCallbackOnALaterFrame) {
  WriteScript("greet.lua", "greeting = 'hello ' .. 'there'\n");
  Loaded loaded;
  int token = 0;
  Load("greet.lua", &loaded, true, &token);
  EXPECT_EQ(loaded.calls, 0);  // never inside LoadLua
  // The request counts as pending from the call until its callback has run, which is why the count
  // is back at zero after the frame.
  EXPECT_EQ(m_lua->PendingLoads(), 1u);
  Frames(1);
  EXPECT_EQ(loaded.calls, 1);
  EXPECT_EQ(loaded.name, "Assets/Res/LuaFiles/greet.lua");
  EXPECT_EQ(loaded.text, "greeting = 'hello ' .. 'there'\n");
  EXPECT_GE(loaded.duration, 0.0f);
  EXPECT_EQ(loaded.userData, &token);
  EXPECT_TRUE(m_lastRun.ok) << m_lastRun.error;
  EXPECT_EQ(m_lua->GlobalLuaEnv().GetGlobal("greeting"), LuaValue(std::string("hello there")));
  EXPECT_EQ(m_lua->PendingLoads(), 0u);
  // The host keeps nothing: the asset's reference went back after the callback.
  EXPECT_EQ(GameEntry::Resource().LoadedCount(), 0u);
}

TEST_F(LuaComponentTest, LoadingTheSamePathTwiceCallsBackTwice) {
  WriteScript("count.lua", "runs = (runs or 0) + 1\n");
  Loaded first;
  Loaded second;
  Load("count.lua", &first, true);
  Load("count.lua", &second, true);
  Frames(1);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);
  // Both runs share one Lua state: the first finds runs nil and stores 0 + 1, the second finds 1
  // and stores 2. A separate state per load would leave 1.
  EXPECT_EQ(m_lua->GlobalLuaEnv().GetGlobal("runs"), LuaValue(int64_t{2}));
}

TEST_F(LuaComponentTest, AMissingScriptNeverCallsTheCompletion) {
  Loaded loaded;
  Failed failed;
  ASSERT_TRUE(m_lua->LoadLua(
      Path("absent.lua"),
      [&](const std::string&, const engine::Asset*, float, void*) { ++loaded.calls; }, nullptr,
      [&](const std::string& name, const std::string& error, void*) {
        ++failed.calls;
        failed.name = name;
        failed.error = error;
      }));
  // More frames than the failure needs, so that a load reported again on a later frame would show
  // up as a second call.
  Frames(3);
  EXPECT_EQ(loaded.calls, 0);
  EXPECT_EQ(failed.calls, 1);
  EXPECT_EQ(failed.name, "Assets/Res/LuaFiles/absent.lua");
  EXPECT_THAT(failed.error, HasSubstr("absent.lua"));
  EXPECT_EQ(m_lua->PendingLoads(), 0u);

  // Without a failure callback the failure goes to the log.
  const int errorsBefore = engine::Log::ErrorCount();
  Load("absent.lua", &loaded);
  Frames(1);
  EXPECT_EQ(loaded.calls, 0);
  EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore + 1);
}

TEST_F(LuaComponentTest, LoadLuaRefusesWithoutAResourceManagerOrCallback) {
  // A null success callback is refused at the call itself. Here the resource manager is still
  // available, so the missing callback is the sole reason.
  EXPECT_FALSE(m_lua->LoadLua(Path("x.lua"), nullptr));
  // Takes the resource manager away from GameEntry while the host lives on, which leaves the
  // second refusal with a valid callback and no manager.
  GameEntry::Clear();
  EXPECT_FALSE(
      m_lua->LoadLua(Path("x.lua"), [](const std::string&, const engine::Asset*, float, void*) {}));
  EXPECT_EQ(m_lua->PendingLoads(), 0u);
}

TEST_F(LuaComponentTest, ScriptErrorsNameTheScriptAndTheGameGoesOn) {
  WriteScript("broken.lua", "local a = 1\nlocal b = 2\nerror('broken on purpose')\n");
  WriteScript("runaway.lua", "while true do end\n");
  WriteScript("fine.lua", "fine = true\n");
  const int errorsBefore = engine::Log::ErrorCount();

  Loaded broken;
  Load("broken.lua", &broken, true);
  Frames(1);
  EXPECT_FALSE(m_lastRun.ok);
  // The chunk is named after the asset path, and error adds the line it was raised on, the third
  // one here.
  EXPECT_THAT(m_lastRun.error, HasSubstr("Assets/Res/LuaFiles/broken.lua:3: broken on purpose"));

  Loaded runaway;
  // The loop has no end of its own; the instruction budget from SetUp stops it and turns it into
  // an ordinary script error.
  Load("runaway.lua", &runaway, true);
  Frames(1);
  EXPECT_FALSE(m_lastRun.ok);
  EXPECT_THAT(m_lastRun.error, HasSubstr("Assets/Res/LuaFiles/runaway.lua:1: instruction budget"));
  // One logged error for the broken script and one for the runaway. RunScript logs the failure
  // besides returning it.
  EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore + 2);

  Loaded fine;
  Load("fine.lua", &fine, true);
  Frames(1);
  EXPECT_TRUE(m_lastRun.ok) << m_lastRun.error;
  EXPECT_EQ(m_lua->GlobalLuaEnv().GetGlobal("fine"), LuaValue(true));
}

TEST_F(LuaComponentTest, RunScriptRefusesAssetsThatAreNotText) {
  std::ofstream(m_dir / "content/Res/LuaFiles/data.json") << "{\"a\": 1}";
  const engine::LuaResult* seen = nullptr;
  engine::LuaResult result;
  // LoadLua accepts a file that is not a script and delivers it; the refusal comes from RunScript.
  ASSERT_TRUE(m_lua->LoadLua("Assets/Res/LuaFiles/data.json",
                             [&](const std::string&, const engine::Asset* asset, float, void*) {
                               result = m_lua->RunScript(asset);
                               seen = &result;
                             }));
  Frames(1);
  // Proves that the callback ran, so the checks below do not read a result that was merely default
  // constructed.
  ASSERT_NE(seen, nullptr);
  EXPECT_FALSE(result.ok);
  EXPECT_THAT(result.error, HasSubstr("data.json: not a script"));
}

TEST_F(LuaComponentTest, HousekeepingRunsAtMostOncePerSecondOfFrames) {
  std::vector<float> ticks;
  int64_t seen = 0;
  // A tick falls on about every 61st frame, the first one past the interval. Nine of them need 549
  // frames and fit into 600, while a tenth would need 610.
  for (int frame = 0; frame < 60 * 10; ++frame) {
    m_app->Frame(kFrame);
    if (m_lua->HousekeepingCount() != seen) {
      seen = m_lua->HousekeepingCount();
      ticks.push_back(m_lua->LastGcTime());
    }
  }
  // Ten seconds of frames: a tick once more than a second has passed, so nine of them.
  ASSERT_EQ(ticks.size(), 9u);
  EXPECT_GT(ticks[0], LuaComponent::gcInterval);
  for (size_t i = 1; i < ticks.size(); ++i) {
    EXPECT_GT(ticks[i] - ticks[i - 1], LuaComponent::gcInterval);
    // The tick comes on the first frame beyond the interval; the second frame of slack absorbs
    // rounding in the summed float times.
    EXPECT_LT(ticks[i] - ticks[i - 1], LuaComponent::gcInterval + 2 * kFrame);
  }
}

TEST_F(LuaComponentTest, HousekeepingTicksOnlyOnceMoreThanASecondHasPassed) {
  // Takes the host off the application's frames, so that the Tick calls below are its only source
  // of time.
  m_lua->Unhook();
  // Times chosen to be exact in binary, so that "exactly one second" is exactly that.
  const struct {
    float dt;
    int64_t ticks;
  } steps[] = {{0.5f, 0}, {0.25f, 0}, {0.5f, 1}, {0.5f, 1}, {0.75f, 2}, {1.0f, 2}, {0.125f, 3}};
  float clock = 0.0f;
  for (const auto& step : steps) {
    clock += step.dt;
    m_lua->Tick(step.dt);
    EXPECT_EQ(m_lua->HousekeepingCount(), step.ticks) << "at " << clock;
  }
  // The clock reads 0.5, 0.75, 1.25, 1.75, 2.5, 3.5, 3.625. Ticks fall at 1.25, at 2.5 (1.25
  // later) and at 3.625; at 3.5 exactly 1.0 has passed, which is not enough.
  EXPECT_EQ(m_lua->LastGcTime(), 3.625f);
}

TEST_F(LuaComponentTest, HousekeepingCollectsWhatScriptsDropped) {
  m_lua->Unhook();
  engine::LuaState& env = m_lua->GlobalLuaEnv();
  // With the collector's own pacing stopped, only housekeeping frees the garbage.
  ASSERT_TRUE(env.Run("collectgarbage('stop')\n"
                      "local junk = {} for i = 1, 20000 do junk[i] = { i } end",
                      "junk.lua")
                  .ok);
  const size_t withGarbage = env.MemoryUsed();
  // Half a second is below the interval, so nothing is collected; the next call brings the clock
  // to 1.25 and triggers the tick.
  m_lua->Tick(0.5f);
  EXPECT_EQ(env.MemoryUsed(), withGarbage);
  m_lua->Tick(0.75f);
  EXPECT_LT(env.MemoryUsed(), withGarbage / 2);
}

TEST_F(LuaComponentTest, WhatScriptsDropAfterItAgedIsReleasedByTheFullCollectionOfTheTicks) {
  m_lua->Unhook();
  engine::LuaState& env = m_lua->GlobalLuaEnv();
  ASSERT_TRUE(env.Run("collectgarbage('stop')\n"
                      "kept = {} for i = 1, 20000 do kept[i] = { i } end",
                      "aged.lua")
                  .ok);
  // A few ticks of housekeeping: the tables survive them and age.
  for (int i = 0; i < 3; ++i) m_lua->Tick(1.25f);
  const size_t withTables = env.MemoryUsed();
  ASSERT_TRUE(env.Run("kept = nil", "drop.lua").ok);
  int ticks = 3;
  // Stops as soon as the memory has dropped. The bound of three full collection periods keeps a
  // collection that never comes from hanging the test.
  while (env.MemoryUsed() > withTables / 2 && ticks < 3 * LuaComponent::kTicksPerFullCollection) {
    m_lua->Tick(1.25f);
    ++ticks;
  }
  EXPECT_LT(env.MemoryUsed(), withTables / 2);
  EXPECT_LE(ticks, LuaComponent::kTicksPerFullCollection);
  // Each step of 1.25 exceeds the interval, so calls and housekeeping ticks must agree; otherwise
  // the limit above would be measured in the wrong unit.
  EXPECT_EQ(m_lua->HousekeepingCount(), ticks);
}

TEST_F(LuaComponentTest, InstanceFollowsTheComponent) {
  EXPECT_EQ(LuaComponent::Instance(), m_lua.get());
  m_lua.reset();
  EXPECT_EQ(LuaComponent::Instance(), nullptr);
}

// A script kept loaded ahead (a preloaded form's) is what a later LoadLua of it hands over, on a
// later frame as ever, even if its file changed since; it stays loaded past that load, is kept
// once however often asked for, and goes with the host. A script that cannot be kept is
// reported and still fails its LoadLua as before.
TEST_F(LuaComponentTest, AScriptKeptLoadedIsHandedOverFromTheHoldAndReleasedWithTheHost) {
  WriteScript("offer.lua", "offer = 1\n");
  EXPECT_TRUE(m_lua->KeepLoaded(Path("offer.lua")));
  EXPECT_TRUE(m_lua->KeepLoaded(Path("offer.lua")));
  const int warnings = engine::Log::WarningCount();
  // True here means that the request was taken. The missing file comes to light during the next
  // frame, as a warning and not as an error.
  EXPECT_TRUE(m_lua->KeepLoaded(Path("missing.lua")));
  Frames(1);
  EXPECT_EQ(engine::Log::WarningCount(), warnings + 1) << "the missing script is reported";
  EXPECT_EQ(GameEntry::Resource().LoadedCount(), 1u) << "kept once";
  // Keeping a script loaded has no callback waiting for it and does not count as a pending load.
  EXPECT_EQ(m_lua->PendingLoads(), 0u);

  WriteScript("offer.lua", "offer = 2\n");
  Loaded loaded;
  Load("offer.lua", &loaded, true);
  EXPECT_EQ(loaded.calls, 0);  // never inside LoadLua
  Frames(1);
  ASSERT_EQ(loaded.calls, 1);
  EXPECT_EQ(loaded.text, "offer = 1\n") << "the kept script, not the file as it is now";
  EXPECT_EQ(m_lua->GlobalLuaEnv().GetGlobal("offer"), LuaValue(int64_t{1}));
  EXPECT_EQ(GameEntry::Resource().LoadedCount(), 1u) << "still held after the load";

  Loaded missing;
  Load("missing.lua", &missing);
  Frames(1);
  EXPECT_EQ(missing.calls, 0);

  m_lua.reset();
  EXPECT_EQ(GameEntry::Resource().LoadedCount(), 0u) << "released with the host";
}

TEST_F(LuaComponentTest, DestroyingTheHostDropsItsLoads) {
  WriteScript("late.lua", "late = true\n");
  int calls = 0;
  ASSERT_TRUE(m_lua->LoadLua(
      Path("late.lua"), [&](const std::string&, const engine::Asset*, float, void*) { ++calls; }));
  // The load is still pending when the host goes. The application runs on, so neither the frame
  // hook nor the finished load may reach the destroyed host.
  m_lua.reset();
  Frames(2);
  EXPECT_EQ(calls, 0);
}

}  // namespace
