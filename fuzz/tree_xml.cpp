// Behaviour-tree files as the engine's loader reads them: the XML, the tree and subtree
// structure, every built-in composite and decorator, ports as literals and blackboard keys of
// several types, with a few tasks of this target's own registered by name. A tree the loader
// accepts is ticked a bounded number of times and halted: ticking a loaded tree must never fail.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/bt/Action.h"
#include "engine/bt/Conditional.h"
#include "engine/bt/PortBinder.h"
#include "engine/bt/TaskFactory.h"
#include "engine/bt/TreeLoader.h"
#include "engine/core/Math.h"
#include "support/FuzzSupport.h"

namespace {

using engine::bt::TaskStatus;

TaskStatus FromLetter(char c) {
  return c == 'R' ? TaskStatus::Running : c == 'S' ? TaskStatus::Success : TaskStatus::Failure;
}

// Answers the letters of `results` in turn (R, S, F), the last for ever after; reads and writes
// ports of every literal kind.
class FuzzStep : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override {
    p.Setting("results", results);
    p.Input("count", count);
    p.Input("speed", speed);
    p.Input("label", label);
    p.Input("at", at);
    p.Input("stops", stops);
    p.Shared("shared", shared);
  }
  TaskStatus OnUpdate() override {
    shared.set(at.get() + engine::Vector3(speed.get(), static_cast<float>(count.get()), 0.0f));
    const char c = results.empty() ? 'S' : results[std::min(next, results.size() - 1)];
    ++next;
    return FromLetter(c);
  }

  std::string results;
  size_t next = 0;
  engine::bt::Port<int> count;
  engine::bt::Port<float> speed;
  engine::bt::Port<std::string> label;
  engine::bt::Port<engine::Vector3> at;
  engine::bt::Port<std::vector<int>> stops;
  engine::bt::Port<engine::Vector3> shared;
};

class FuzzCheck : public engine::bt::Conditional {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override {
    p.RequiredInput("value", value);
    p.Output("seen", seen);
  }
  TaskStatus OnUpdate() override {
    seen.set(value.get());
    return value.get() ? TaskStatus::Success : TaskStatus::Failure;
  }
  engine::bt::Port<bool> value;
  engine::bt::Port<bool> seen;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  auto& factory = engine::bt::TaskFactory::Default();
  factory.Register<FuzzStep>("FuzzStep");
  factory.Register<FuzzCheck>("FuzzCheck");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::bt::TreeLoadResult loaded =
      engine::bt::TreeLoader::Parse(fuzzsupport::AsText(data, size), "Fuzzed.xml");
  if (!loaded.ok()) {
    if (loaded.error.empty()) fuzzsupport::Fail("a refused tree names no reason");
    return 0;
  }
  for (int i = 0; i < 16; ++i) loaded.tree->Tick(0.02f);
  loaded.tree->Halt();
  loaded.tree->Tick(0.02f);
  return 0;
}
