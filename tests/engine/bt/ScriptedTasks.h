#pragma once

// Test tasks whose answers are scripted in the tree file, and a log of what the runtime made
// them do, so one string shows a whole run:
//   "a+"   OnStart of the task with id "a"     "a:R"  its OnUpdate answered Running
//   "a-"   its OnEnd                            "|"    between ticks

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bt/Action.h"
#include "engine/bt/Conditional.h"
#include "engine/bt/PortBinder.h"
#include "engine/bt/TaskFactory.h"
#include "engine/bt/TreeLoader.h"
#include "engine/core/Math.h"

namespace bttest {

inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

inline std::string Joined() {
  std::string s;
  for (const std::string& e : Log()) s += (s.empty() ? "" : " ") + e;
  return s;
}

inline char Letter(engine::bt::TaskStatus s) {
  switch (s) {
    case engine::bt::TaskStatus::Success:
      return 'S';
    case engine::bt::TaskStatus::Failure:
      return 'F';
    case engine::bt::TaskStatus::Running:
      return 'R';
    default:
      return '-';
  }
}

// Answers the letters of `results` in turn (R, S, F), the last one for ever after; the script
// carries on across runs of the node.
class Step : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override {
    p.Setting("id", id, true);
    p.Setting("results", results, true);
  }
  void OnStart() override { Log().push_back(id + "+"); }
  engine::bt::TaskStatus OnUpdate() override {
    const char c = results[std::min(next, results.size() - 1)];
    ++next;
    Log().push_back(id + ":" + c);
    return c == 'R'   ? engine::bt::TaskStatus::Running
           : c == 'S' ? engine::bt::TaskStatus::Success
                      : engine::bt::TaskStatus::Failure;
  }
  void OnEnd() override { Log().push_back(id + "-"); }

  std::string id;
  std::string results;
  size_t next = 0;
};

// Success while its bool port holds true.
class Check : public engine::bt::Conditional {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override {
    p.Setting("id", id, true);
    p.RequiredInput("value", value);
  }
  void OnStart() override { Log().push_back(id + "+"); }
  engine::bt::TaskStatus OnUpdate() override {
    const bool ok = value.get();
    Log().push_back(id + (ok ? ":S" : ":F"));
    return ok ? engine::bt::TaskStatus::Success : engine::bt::TaskStatus::Failure;
  }
  void OnEnd() override { Log().push_back(id + "-"); }

  std::string id;
  engine::bt::Port<bool> value;
};

// Writes `value` to its output every tick and succeeds.
class WriteVector : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override {
    p.Input("value", value);
    p.Output("out", out);
  }
  engine::bt::TaskStatus OnUpdate() override {
    out.set(value.get());
    return engine::bt::TaskStatus::Success;
  }
  engine::bt::Port<engine::Vector3> value;
  engine::bt::Port<engine::Vector3> out;
};

// Counts its calls; runs until `runFor` updates have passed (0: for ever), then succeeds.
class Counter : public engine::bt::Action {
 public:
  struct Counts {
    int awakes = 0, starts = 0, updates = 0, ends = 0;
    float lastDelta = 0.0f;
    engine::GameObject* owner = nullptr;
  };
  static Counts& counts() {
    static Counts c;
    return c;
  }
  void DeclarePorts(engine::bt::PortBinder& p) override { p.Setting("runFor", runFor); }
  void OnAwake() override { ++counts().awakes; }
  void OnStart() override {
    ++counts().starts;
    left = runFor;
  }
  engine::bt::TaskStatus OnUpdate() override {
    ++counts().updates;
    counts().lastDelta = deltaTime();
    counts().owner = gameObject();
    if (runFor > 0 && --left == 0) return engine::bt::TaskStatus::Success;
    return engine::bt::TaskStatus::Running;
  }
  void OnEnd() override { ++counts().ends; }

  int runFor = 0;
  int left = 0;
};

// The test tasks, registered once in the default factory (scene loading uses it).
inline const engine::bt::TaskFactory& Factory() {
  static const bool registered = [] {
    auto& f = engine::bt::TaskFactory::Default();
    return f.Register<Step>("Step") && f.Register<Check>("Check") &&
           f.Register<WriteVector>("WriteVector") && f.Register<Counter>("Counter");
  }();
  EXPECT_TRUE(registered);
  return engine::bt::TaskFactory::Default();
}

// A file holding one tree with `body` as its root.
inline std::string OneTree(const std::string& body) {
  return "<root BTCPP_format=\"4\" main_tree_to_execute=\"Main\">\n<BehaviorTree ID=\"Main\">\n" +
         body + "\n</BehaviorTree>\n</root>\n";
}

inline std::unique_ptr<engine::bt::Tree> Build(const std::string& xml) {
  engine::bt::TreeLoadResult loaded = engine::bt::TreeLoader::Parse(xml, "test.xml", Factory());
  EXPECT_TRUE(loaded.ok()) << loaded.error.ToString();
  return std::move(loaded.tree);
}

}  // namespace bttest
