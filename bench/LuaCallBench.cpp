// Cost of calling into scripts the way forms do every frame, and of scripts calling bound
// C++ methods.
#include <benchmark/benchmark.h>

#include "engine/scene/Trackable.h"
#include "engine/script/LuaClass.h"
#include "engine/script/LuaState.h"

namespace {

class Gauge : public engine::Trackable {
 public:
  int Add(int n) { return value += n; }
  int value = 0;
};

// A form's `update`: a script function without arguments, called by name.
void BM_CallByName(benchmark::State& state) {
  engine::LuaState lua;
  lua.Run("ticks = 0\nUIMain = {}\nfunction UIMain.update() ticks = ticks + 1 end", "bench.lua");
  for (auto _ : state) benchmark::DoNotOptimize(lua.Call("UIMain.update").ok);
}
BENCHMARK(BM_CallByName);

// The same function held as a reference, looked up once.
void BM_CallByRef(benchmark::State& state) {
  engine::LuaState lua;
  lua.Run("ticks = 0\nfunction update() ticks = ticks + 1 end", "bench.lua");
  const engine::LuaRef update = lua.GlobalRef("update");
  for (auto _ : state) benchmark::DoNotOptimize(lua.Call(update).ok);
}
BENCHMARK(BM_CallByRef);

// A script calling a bound method 1000 times in one call.
void BM_ScriptCallsBoundMethod(benchmark::State& state) {
  engine::LuaState lua;
  engine::LuaClass<Gauge>(lua.Binding(), "Gauge").Method("Add", &Gauge::Add);
  Gauge gauge;
  lua.SetGlobal("gauge", engine::LuaObject::Of(&gauge));
  lua.Run("function work() for i = 1, 1000 do gauge:Add(1) end end", "bench.lua");
  for (auto _ : state) benchmark::DoNotOptimize(lua.Call("work").ok);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ScriptCallsBoundMethod);

}  // namespace
