// Shared variables: one type per entry, object entries that read null once their target is
// destroyed, and reads and writes that allocate nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/bt/Blackboard.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/framework/EntityLogic.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/alloc/AllocationCounter.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Scene;
using engine::Transform;
using engine::Vector3;
using engine::bt::Blackboard;

// Not a Component, so an entry of this type can be filled from a component only by looking at the
// object's real class.
class Holder {
 public:
  virtual ~Holder() = default;
  virtual int capacity() const = 0;
};
class Staff : public Component {};
// With two bases, the Holder part normally lies at another address than the Component part. An
// entry of type Holder* therefore needs a properly converted pointer, not the component's address
// reinterpreted.
class Carrier : public Staff, public Holder {
 public:
  int capacity() const override { return 4; }
};
// A component unrelated to Staff, for the assignment that must be refused.
class Machine : public Component {};
// This class and CoffeeStaffLogic are siblings, so a cast from one to the other has to fail
// although both fit an EntityLogic entry.
class CarryStaffLogic : public engine::EntityLogic {};
class CoffeeStaffLogic : public engine::EntityLogic {};

class BlackboardTest : public ::testing::Test {
 protected:
  Scene scene{"board"};
  // Declared after the scene and so destroyed before it, while the objects its entries refer to
  // still exist.
  Blackboard board;
};

TEST_F(BlackboardTest, EachTypeRoundTrips) {
  GameObject* a = scene.CreateGameObject("a");
  GameObject* b = scene.CreateGameObject("b");
  ASSERT_TRUE(board.Set("flag", true));
  ASSERT_TRUE(board.Set("count", 3));
  ASSERT_TRUE(board.Set("speed", 2.5f));
  // Passed as a literal and read back as std::string. The literal must not decay to a pointer and
  // be taken for a bool.
  ASSERT_TRUE(board.Set("label", "HelperUpgrades"));
  ASSERT_TRUE(board.Set("target", Vector3(1, 0, 2)));
  ASSERT_TRUE(board.Set("self", a));
  ASSERT_TRUE(board.Set("ts", b->transform()));
  ASSERT_TRUE(board.Set("list", std::vector<GameObject*>{a, b}));

  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Vector3 target{0.0f};
  GameObject* self = nullptr;
  Transform* ts = nullptr;
  std::vector<GameObject*> list;
  // The target starts out false, so the second half of the condition shows that Get really wrote
  // to it.
  EXPECT_TRUE(board.Get("flag", flag) && flag);
  EXPECT_TRUE(board.Get("count", count));
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(board.Get("speed", speed));
  EXPECT_EQ(speed, 2.5f);
  EXPECT_TRUE(board.Get("label", label));
  EXPECT_EQ(label, "HelperUpgrades");
  EXPECT_TRUE(board.Get("target", target));
  EXPECT_EQ(target, Vector3(1, 0, 2));
  EXPECT_TRUE(board.Get("self", self));
  EXPECT_EQ(self, a);
  EXPECT_TRUE(board.Get("ts", ts));
  EXPECT_EQ(ts, b->transform());
  EXPECT_TRUE(board.Get("list", list));
  EXPECT_EQ(list, (std::vector<GameObject*>{a, b}));
  EXPECT_EQ(board.FindEntry("list")->typeLabel(), "list of GameObject");
  EXPECT_EQ(board.FindEntry("ts")->typeLabel(), "Transform");
}

TEST_F(BlackboardTest, ATypeMismatchIsRefusedAndChangesNothing) {
  ASSERT_TRUE(board.Set("speed", 2.5f));
  // The first Set fixed the entry as float. An int is refused as well, although C++ itself would
  // convert it, so callers have to write 3.0f.
  EXPECT_FALSE(board.Set("speed", 3));
  EXPECT_FALSE(board.Set("speed", Vector3(1, 1, 1)));
  int asInt = 7;
  EXPECT_FALSE(board.Get("speed", asInt));
  // A failed Get leaves the caller's variable alone, so a default put there beforehand survives.
  EXPECT_EQ(asInt, 7);
  float speed = 0;
  ASSERT_TRUE(board.Get("speed", speed));
  EXPECT_EQ(speed, 2.5f);

  std::string why;
  // Declaring an existing entry under another type returns null and explains why; declaring it
  // again under its own type, as below, returns an entry.
  EXPECT_EQ(board.Declare<Vector3>("speed", &why), nullptr);
  EXPECT_EQ(why, "blackboard entry 'speed' holds float, not Vector3");
  EXPECT_NE(board.Declare<float>("speed"), nullptr);
}

TEST_F(BlackboardTest, AbsentOrUnsetEntriesReadNothing) {
  float speed = 1.0f;
  EXPECT_FALSE(board.Get("speed", speed));
  // Declare creates the entry and fixes its type but gives it no value, so Get goes on failing
  // until something is set.
  ASSERT_NE(board.Declare<float>("speed"), nullptr);
  EXPECT_FALSE(board.Get("speed", speed)) << "declared by a port, never written";
  EXPECT_EQ(speed, 1.0f);
}

// A component goes into an entry of one of its bases or interfaces, checked against the
// object's real type.
TEST_F(BlackboardTest, ComponentsGoIntoEntriesOfTheirBases) {
  GameObject* o = scene.CreateGameObject("staff");
  auto* carrier = o->AddComponent<Carrier>();
  auto* machine = o->AddComponent<Machine>();
  // Declared first so that the entries have the base types before Set is given a Carrier*.
  ASSERT_NE(board.Declare<Staff*>("sharedSelf"), nullptr);
  ASSERT_NE(board.Declare<Holder*>("holder"), nullptr);
  EXPECT_TRUE(board.Set("sharedSelf", carrier));
  EXPECT_TRUE(board.Set("holder", carrier));
  EXPECT_FALSE(board.Set("sharedSelf", machine)) << "a Machine is no Staff";
  Staff* self = nullptr;
  Holder* holder = nullptr;
  ASSERT_TRUE(board.Get("sharedSelf", self));
  // Also shows that the refused Machine did not disturb the value stored before it.
  EXPECT_EQ(self, carrier);
  ASSERT_TRUE(board.Get("holder", holder));
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->capacity(), 4);
  // The cast gives the null a component type. Null counts as a value here: the Get below succeeds
  // and yields nullptr, unlike a Get on an entry that was never set.
  EXPECT_TRUE(board.Set("sharedSelf", static_cast<Carrier*>(nullptr)));
  ASSERT_TRUE(board.Get("sharedSelf", self));
  EXPECT_EQ(self, nullptr);
}

// The staff trees' shared variables: the staff's own entity logic, written by the staff as its
// concrete class, and an animator.
TEST_F(BlackboardTest, EntityLogicAndAnimatorEntries) {
  GameObject* o = scene.CreateGameObject("staff");
  auto* logic = o->AddComponent<CarryStaffLogic>();
  auto* animator = o->AddComponent<engine::Animator>();
  ASSERT_NE(board.Declare<engine::EntityLogic*>("sharedSelfEntityLogic"), nullptr);
  EXPECT_TRUE(board.Set("sharedSelfEntityLogic", logic));
  // No Declare for this one: the first Set creates the entry with the animator's own type, which
  // is why `logic` is refused further down.
  EXPECT_TRUE(board.Set("sharedAnimator", animator));
  engine::EntityLogic* self = nullptr;
  engine::Animator* readAnimator = nullptr;
  ASSERT_TRUE(board.Get("sharedSelfEntityLogic", self));
  EXPECT_EQ(self, logic);
  EXPECT_EQ(dynamic_cast<CoffeeStaffLogic*>(self), nullptr) << "the class a task resolves to";
  ASSERT_TRUE(board.Get("sharedAnimator", readAnimator));
  EXPECT_EQ(readAnimator, animator);
  EXPECT_FALSE(board.Set("sharedAnimator", logic));

  Scene::Destroy(o);
  scene.ProcessDestroyed();
  // Destroying the target does not unset the entry. Get still returns true, so a reader has to
  // check the pointer as well as the result.
  ASSERT_TRUE(board.Get("sharedSelfEntityLogic", self));
  ASSERT_TRUE(board.Get("sharedAnimator", readAnimator));
  EXPECT_EQ(self, nullptr);
  EXPECT_EQ(readAnimator, nullptr);
}

TEST_F(BlackboardTest, ObjectEntriesReadNullOnceTheirTargetIsDestroyed) {
  GameObject* keep = scene.CreateGameObject("keep");
  GameObject* gone = scene.CreateGameObject("gone");
  auto* staff = gone->AddComponent<Staff>();
  board.Set("object", gone);
  board.Set("transform", gone->transform());
  board.Set("staff", staff);
  board.Set("list", std::vector<GameObject*>{keep, gone});

  // Destroy only marks the object. Until ProcessDestroyed runs, the entry must still return the
  // live pointer.
  Scene::Destroy(gone);
  GameObject* object = nullptr;
  ASSERT_TRUE(board.Get("object", object));
  EXPECT_EQ(object, gone) << "the destroy takes effect at the end of the frame";

  scene.ProcessDestroyed();
  // This and readStaff start non-null, so the null checks below prove that Get overwrote them.
  Transform* transform = keep->transform();
  Staff* readStaff = staff;
  std::vector<GameObject*> list;
  ASSERT_TRUE(board.Get("object", object));
  ASSERT_TRUE(board.Get("transform", transform));
  ASSERT_TRUE(board.Get("staff", readStaff));
  ASSERT_TRUE(board.Get("list", list));
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(transform, nullptr);
  EXPECT_EQ(readStaff, nullptr);
  // The dead object's slot turns null instead of being removed, so the list keeps its length and
  // the other elements their positions.
  EXPECT_EQ(list, (std::vector<GameObject*>{keep, nullptr}));
}

TEST_F(BlackboardTest, PortsReadAndWriteTheirEntryInPlaceWithoutAllocating) {
  GameObject* a = scene.CreateGameObject("a");
  // A port works on the entry that Declare returns, not by name: the loop writes straight to
  // target->value.
  auto* target = board.Declare<Vector3>("target");
  auto* self = board.Declare<GameObject*>("self");
  ASSERT_TRUE(target && self);
  // Both entries get their first value before counting starts, so the loop measures overwriting
  // and not creation.
  board.Set("speed", 1.0f);
  board.Set("self", a);

  AllocationCounter::Start();
  for (int i = 0; i < 100; ++i) {
    target->value = Vector3(static_cast<float>(i), 0, 0);
    board.Set("speed", static_cast<float>(i));
    board.Set("self", a);
  }
  // Stopped before any assertion, so that googletest's own allocations are not counted.
  const long allocations = AllocationCounter::Stop();
  EXPECT_EQ(allocations, 0);
  // Writing to `value` directly does not mark the entry as set. Without this call Get would treat
  // it as declared but never written.
  target->MarkSet();
  Vector3 read{0.0f};
  ASSERT_TRUE(board.Get("target", read));
  // The loop's last pass has i = 99.
  EXPECT_EQ(read.x, 99.0f);
}

}  // namespace
