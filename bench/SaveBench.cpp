// Cost of one device save of a late-game record (every position unlocked and paid for, every
// area part open, 200 buff levels bought, every guide finished): serialise, Base64 and the
// SQLite commit (WAL, full syncs), through PlayerDataMgr::SavePlayerDataToDrive. Each
// repetition times one save, so the aggregates are per save: mean, median, stddev, cv and p99.
// The game's store commits on a thread of its own, so the frame pays for the record and the
// hand-over only: target median at most 50 us (argument 1); argument 0 commits on the frame,
// the reference. A second benchmark times the in-memory part alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PbDataTable.pb.h"
#include "PlayerData.pb.h"
#include "engine/app/EngineServices.h"
#include "engine/core/Time.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/SettingStore.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTBuff.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PlayerDataText.h"
#include "game/procedure/GameEntry.h"
#include "support/BenchSupport.h"
#include "support/TempDir.h"

namespace {

constexpr int kAreas = 4;
constexpr int kPositionsPerArea = 60;
constexpr int kBuffIds = 200;

// Ten effect tracks of five levels per area: 200 buff rows, every one of them bought.
ConfigPB::Table LateGameTable() {
  ConfigPB::Table table;
  for (int area = 0; area < kAreas; ++area) {
    table.add_areainfo()->set_areaid(area);
    for (int effect = 0; effect < 10; ++effect)
      for (int level = 0; level < kBuffIds / kAreas / 10; ++level) {
        ConfigPB::Buff* row = table.add_buff();
        row->set_buffid(10000 * (area + 1) + 100 * effect + level);
        row->set_areaid(area);
        row->set_effecttype(static_cast<ConfigPB::BuffEffectType>(effect));
        row->set_bufflevel(level);
        row->set_buffvalue(1000 + level);
        row->set_cost(level == 4 ? 0 : 100 * (level + 1));
      }
  }
  return table;
}

Msg::PlayerData LateGameRecord(const ConfigPB::Table& table) {
  Msg::PlayerData record;
  Msg::NormalData& normal = *record.mutable_normaldata();
  normal.set_goldcount(1'234'567);
  normal.set_totalgold(98'765'432);
  normal.set_isnoads(true);
  for (const ConfigPB::Buff& row : table.buff())
    record.mutable_buffdatas()->add_listbuffdata(row.buffid());
  Msg::PosUnlockData& pos = *record.mutable_posunlockdata();
  for (int area = 0; area < kAreas; ++area) {
    for (int i = 0; i < kPositionsPerArea; ++i) {
      const int posId = 1000 * (area + 1) + i;
      pos.add_listunlockpos(posId);
      Msg::OnePosUnlockUsedGold* paid = pos.add_listposusegold();
      paid->set_posid(posId);
      paid->set_usedcount(5'000 + 250 * i);
    }
    for (bool adv : {false, true}) {
      Msg::AreaUnLock* part = pos.add_listareaunlock();
      part->set_areaindex(area);
      part->set_isadvarea(adv);
      part->set_usedcount(80'000);
      part->set_bisunlock(true);
    }
    pos.add_listlockrestpos(area);
    pos.add_listrestlockaskcount(3);
    pos.add_listhrposadunlockstarttime(1);
  }
  for (int guide = Msg::NewBie; guide < Msg::Max; ++guide)
    record.mutable_guidedata()->add_listfinishguide(static_cast<Msg::GuideType>(guide));
  return record;
}

// The engine pieces the save uses, on a device.db of its own, with the late-game record loaded.
struct SaveWorld {
  testsupport::TempDir dir{"stackworks-bench-save"};
  ConfigPB::Table table = LateGameTable();
  engine::DeviceDatabase db{dir.path()};
  engine::KeyValueStore kv{db};
  engine::SettingStore settings{db};
  engine::EventPool events;
  game::DTBuff buffs{table.buff()};
  game::DTAreaInfo areas{table.areainfo()};
  std::unique_ptr<game::PlayerDataMgr> mgr;

  explicit SaveWorld(bool background) {
    if (background) kv.EnableBackgroundCommits();
    engine::Time::Reset(false);
    engine::EngineServices services;
    services.event = &events;
    services.keyValues = &kv;
    services.setting = &settings;
    game::GameEntry::InitBuiltinComponents(services);
    kv.SetString(game::PlayerDataMgr::kPlayerDataKey,
                 game::PlayerDataText::Encode(LateGameRecord(table)));
    kv.Save();
    mgr = std::make_unique<game::PlayerDataMgr>();
    mgr->Init();
  }
  ~SaveWorld() {
    mgr.reset();
    events.Shutdown();
    game::GameEntry::Clear();
  }
};

// The frame's cost: serialise, Base64 and the hand-over to the commit thread (the game's
// store), or, with the argument 0, the whole commit on the frame (a store without the thread:
// the physical reference, mostly SQLite's sync).
void BM_DeviceSaveLateGameRecord(benchmark::State& state) {
  const bool background = state.range(0) != 0;
  SaveWorld world(background);
  game::NormalDataMgr& normal = world.mgr->NormalDataMgr();
  size_t recordBytes = 0;
  double threadCpuSeconds = 0.0;
  for (auto _ : state) {
    normal.AddGold(1);  // a real change each time, as in play
    const double cpuStart = benchsupport::ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const bool saved = world.mgr->SavePlayerDataToDrive();
    const auto end = std::chrono::steady_clock::now();
    threadCpuSeconds += benchsupport::ThreadCpuSeconds() - cpuStart;
    // A save a second: the commit thread has finished before the next one.
    if (!saved || !world.kv.FinishBackgroundCommit()) {
      state.SkipWithError("the device store refused the save");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  recordBytes = world.mgr->playerData().ByteSizeLong();
  state.counters["record_bytes"] = static_cast<double>(recordBytes);
  // The frame thread's own CPU time per save (the process's CPU time counts the commit thread).
  state.counters["frame_thread_cpu_us"] =
      1e6 * threadCpuSeconds / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

void BM_SerializeAndEncodeLateGameRecord(benchmark::State& state) {
  const ConfigPB::Table table = LateGameTable();
  Msg::PlayerData record = LateGameRecord(table);
  std::string bytes;
  std::string text;
  for (auto _ : state) {
    record.mutable_normaldata()->set_goldcount(record.normaldata().goldcount() + 1);
    const auto start = std::chrono::steady_clock::now();
    game::PlayerDataText::Encode(record, bytes, text);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(text.data());
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["text_chars"] = static_cast<double>(text.size());
}

BENCHMARK(BM_DeviceSaveLateGameRecord)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(300)
    ->ComputeStatistics("p99", benchsupport::Percentile99)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_SerializeAndEncodeLateGameRecord)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(300)
    ->ComputeStatistics("p99", benchsupport::Percentile99)
    ->ReportAggregatesOnly(true);

}  // namespace
