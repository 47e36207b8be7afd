// Counts heap allocations around steady-state frames.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/alloc/AllocationCounter.h"

namespace {

using engine::GameObject;
using engine::Scene;
using engine::Vector3;

// Overrides all three per-frame callbacks so each of them has work to do, and LateUpdate reads a
// world position that Update has just invalidated.
class Drifter : public engine::Component {
 public:
  float sum = 0;
  void FixedUpdate(float dt) override { sum += dt; }
  void Update(float dt) override {
    transform()->SetLocalPosition(transform()->localPosition() + Vector3(dt, 0, 0));
  }
  void LateUpdate(float) override { sum += transform()->position().x; }
};

TEST(SceneSteadyState, FramesAllocateNothingOnceTheListsAreBuilt) {
  Scene scene("steady");
  // Builds 50 parents with 4 children each, so 50 * 5 = 250 components.
  for (int i = 0; i < 50; ++i) {
    GameObject* parent = scene.CreateGameObject("p");
    parent->AddComponent<Drifter>();
    for (int j = 0; j < 4; ++j)
      scene.CreateGameObject("c", parent->transform())->AddComponent<Drifter>();
  }
  auto frame = [&] {
    scene.FixedUpdate(0.02f);
    scene.Update(0.016f);
    scene.LateUpdate(0.016f);
    scene.ProcessDestroyed();
  };
  frame();  // starts everything, sizes the lists
  // Activation changes rebuild the lists, within the capacity they already have.
  GameObject* some = scene.GetRoot(3);
  some->SetActive(false);
  frame();
  some->SetActive(true);
  frame();

  // Counting starts only after the warm-up, because the first frame and the first toggles may
  // still allocate.
  AllocationCounter::Start();
  for (int i = 0; i < 100; ++i) {
    // Toggles on every tenth frame: off at 0, on at 10, and so on to 90, where 90 % 20 is 10 and
    // the object is switched on. The full list of 250 below depends on that.
    if (i % 10 == 0) some->SetActive(i % 20 != 0);  // ends active
    frame();
  }
  EXPECT_EQ(AllocationCounter::Stop(), 0);
  EXPECT_EQ(scene.UpdateListSize(), 250u);
}

}  // namespace
