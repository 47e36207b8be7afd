// Component lookups by type: exact types, bases, cross casts to interfaces, several of a type,
// across removals and in the hierarchy. The lookups read a per-type table instead of calling
// dynamic_cast, so every case is checked against what dynamic_cast gives for the same query.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ComponentTypeIndex.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectRef.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Component;
using engine::ComponentCast;
using engine::ComponentTypeIndex;
using engine::GameObject;
using engine::Scene;
using ::testing::ElementsAre;

// A small family: Shape is a base with two kinds below it, one of which has its own kind.
class Shape : public Component {
 public:
  virtual const char* Kind() const { return "shape"; }
};
class Box : public Shape {
 public:
  const char* Kind() const override { return "box"; }
};
class Crate : public Box {
 public:
  const char* Kind() const override { return "crate"; }
};
class Ball : public Shape {
 public:
  const char* Kind() const override { return "ball"; }
};
class Marker : public Component {};
class Absent : public Component {};

// An interface that is no Component, listed first so that the Component part of Handle does not
// start at the object's address: a lookup must move the pointer as a cast would.
class Pressable {
 public:
  virtual ~Pressable() = default;
  virtual int Press() { return ++presses; }
  int presses = 0;
};
class Handle : public Pressable, public Component {};

// Component as a virtual base: reachable from Component only through dynamic_cast.
class Shared : public virtual Component {};
class SharedLeaf : public Shared {};

// The index of the component a found pointer belongs to, by dynamic_cast over the list
// (-1: not one of the object's components).
template <typename T>
int IndexOf(const GameObject& object, const T* found) {
  for (int i = 0; i < object.componentCount(); ++i)
    if (found && dynamic_cast<const T*>(object.GetComponentAt(i)) == found) return i;
  return -1;
}

// What GetComponent / GetComponents answer, as component indices, beside what dynamic_cast
// over the list answers.
struct Answer {
  int first = -1;
  std::vector<int> all;
  int firstByCast = -1;
  std::vector<int> allByCast;
};

template <typename T>
Answer Ask(const GameObject& object) {
  Answer a;
  a.first = IndexOf(object, object.GetComponent<T>());
  for (T* t : object.GetComponents<T>()) a.all.push_back(IndexOf(object, t));
  for (int i = 0; i < object.componentCount(); ++i) {
    if (!dynamic_cast<T*>(object.GetComponentAt(i))) continue;
    if (a.firstByCast < 0) a.firstByCast = i;
    a.allByCast.push_back(i);
  }
  return a;
}

class ComponentLookupTest : public ::testing::Test {
 protected:
  Scene scene{"lookup"};
};

TEST_F(ComponentLookupTest, FindsByExactTypeBaseAndInterfaceAsDynamicCastWould) {
  // Two objects with the same types in different orders: what a table learns from one type
  // must not depend on where the component sits.
  GameObject* a = scene.CreateGameObject("a");
  a->AddComponent<Marker>();      // 0
  a->AddComponent<Box>();         // 1
  a->AddComponent<Ball>();        // 2
  a->AddComponent<Handle>();      // 3
  a->AddComponent<Crate>();       // 4
  a->AddComponent<SharedLeaf>();  // 5
  a->AddComponent<Box>();         // 6
  GameObject* b = scene.CreateGameObject("b");
  b->AddComponent<Crate>();   // 0
  b->AddComponent<Handle>();  // 1
  b->AddComponent<Ball>();    // 2
  b->AddComponent<Marker>();  // 3

  struct Case {
    const char* query;
    GameObject* object;
    std::function<Answer(const GameObject&)> ask;
    int first;
    std::vector<int> all;
  };
  const std::vector<Case> cases = {
      {"Box on a", a, Ask<Box>, 1, {1, 4, 6}},
      {"Crate on a", a, Ask<Crate>, 4, {4}},
      {"Shape on a", a, Ask<Shape>, 1, {1, 2, 4, 6}},
      {"Ball on a", a, Ask<Ball>, 2, {2}},
      {"Marker on a", a, Ask<Marker>, 0, {0}},
      {"Handle on a", a, Ask<Handle>, 3, {3}},
      {"Pressable on a (cross cast)", a, Ask<Pressable>, 3, {3}},
      {"Shared on a (virtual base)", a, Ask<Shared>, 5, {5}},
      {"SharedLeaf on a", a, Ask<SharedLeaf>, 5, {5}},
      {"Component on a", a, Ask<Component>, 0, {0, 1, 2, 3, 4, 5, 6}},
      {"Absent on a", a, Ask<Absent>, -1, {}},
      {"const Shape on a", a, Ask<const Shape>, 1, {1, 2, 4, 6}},
      {"Box on b", b, Ask<Box>, 0, {0}},
      {"Shape on b", b, Ask<Shape>, 0, {0, 2}},
      {"Pressable on b", b, Ask<Pressable>, 1, {1}},
      {"Marker on b", b, Ask<Marker>, 3, {3}},
      {"Shared on b", b, Ask<Shared>, -1, {}},
  };
  // The first round learns, the second reads what was learnt.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.query) + ", round " + std::to_string(round));
      const Answer got = c.ask(*c.object);
      EXPECT_EQ(got.first, c.first);
      EXPECT_EQ(got.all, c.all);
      EXPECT_EQ(got.first, got.firstByCast);
      EXPECT_EQ(got.all, got.allByCast);
    }
  }

  // The pointers found are usable as their types: the cross cast moved to the interface.
  EXPECT_STREQ(a->GetComponent<Shape>()->Kind(), "box");
  EXPECT_STREQ(b->GetComponent<Shape>()->Kind(), "crate");
  Pressable* p = b->GetComponent<Pressable>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Press(), 1);
  EXPECT_EQ(static_cast<Pressable*>(b->GetComponent<Handle>())->presses, 1);
  EXPECT_EQ(static_cast<Component*>(b->GetComponent<Handle>()), b->GetComponentAt(1));
}

TEST_F(ComponentLookupTest, TypeNumbersAreStablePerTypeAndDistinctAcrossTypes) {
  EXPECT_EQ(ComponentTypeIndex::Of<Box>(), ComponentTypeIndex::Of(typeid(Box)));
  EXPECT_EQ(ComponentTypeIndex::Of(typeid(Box)), ComponentTypeIndex::Of(typeid(Box)));
  EXPECT_NE(ComponentTypeIndex::Of<Box>(), ComponentTypeIndex::Of<Crate>());
  EXPECT_NE(ComponentTypeIndex::Of<Box>(), ComponentTypeIndex::Of<Ball>());
  EXPECT_LT(ComponentTypeIndex::Of<Crate>(), ComponentTypeIndex::kCapacity);

  GameObject* o = scene.CreateGameObject("o");
  Crate* crate = o->AddComponent<Crate>();
  EXPECT_EQ(crate->typeIndex(), ComponentTypeIndex::Of<Crate>()) << "its dynamic type's number";
}

TEST_F(ComponentLookupTest, ComponentsNotYetAttachedAreCastAsDynamicCastWould) {
  // Never attached, so without a type number: the lookup takes the slow way.
  Crate loose;
  EXPECT_EQ(loose.typeIndex(), ComponentTypeIndex::kNone);
  Component* c = &loose;
  EXPECT_EQ(ComponentCast<Box>(c), &loose);
  EXPECT_EQ(ComponentCast<Ball>(c), nullptr);
  EXPECT_EQ(ComponentCast<Shape>(static_cast<const Component*>(c)), &loose);
  EXPECT_EQ(ComponentCast<Shape>(static_cast<Component*>(nullptr)), nullptr);
}

TEST_F(ComponentLookupTest, RemovedAndDestroyedComponentsAreNoLongerFound) {
  GameObject* o = scene.CreateGameObject("o");
  Box* box = o->AddComponent<Box>();
  Ball* ball = o->AddComponent<Ball>();
  Crate* crate = o->AddComponent<Crate>();
  EXPECT_EQ(o->GetComponent<Shape>(), box);

  Scene::Destroy(box);
  EXPECT_EQ(o->GetComponent<Shape>(), box) << "still attached until the destroy is processed";
  scene.ProcessDestroyed();
  EXPECT_EQ(o->GetComponent<Shape>(), ball);
  EXPECT_EQ(o->GetComponent<Box>(), crate) << "the derived one is left";
  EXPECT_THAT(o->GetComponents<Shape>(), ElementsAre(ball, crate));

  Scene::Destroy(crate);
  scene.ProcessDestroyed();
  EXPECT_EQ(o->GetComponent<Box>(), nullptr);
  EXPECT_THAT(o->GetComponents<Shape>(), ElementsAre(ball));

  // A destroyed child object goes out of the lookups below its parent.
  GameObject* child = scene.CreateGameObject("child", o->transform());
  child->AddComponent<Crate>();
  EXPECT_NE(o->GetComponentInChildren<Box>(), nullptr);
  engine::ObjectRef<GameObject> childRef(child);
  Scene::Destroy(child);
  scene.ProcessDestroyed();
  EXPECT_FALSE(childRef);
  EXPECT_EQ(o->GetComponentInChildren<Box>(), nullptr);
  EXPECT_EQ(o->GetComponentInChildren<Shape>(), ball);
}

// Adds a Crate while the update phase runs and looks it up at once, by base and exact type.
class Builder : public Component {
 public:
  void Update(float) override {
    if (added) return;
    added = gameObject()->AddComponent<Crate>();
    foundByBase = GetComponents<Shape>().size();
    foundExact = GetComponent<Crate>();
  }
  Crate* added = nullptr;
  size_t foundByBase = 0;
  Crate* foundExact = nullptr;
};

TEST_F(ComponentLookupTest, ComponentsAddedDuringTheUpdatePhaseAreFoundAtOnce) {
  GameObject* o = scene.CreateGameObject("o");
  o->AddComponent<Ball>();
  auto* builder = o->AddComponent<Builder>();
  scene.Update(0.016f);
  ASSERT_NE(builder->added, nullptr);
  EXPECT_EQ(builder->foundExact, builder->added);
  EXPECT_EQ(builder->foundByBase, 2u);
  EXPECT_EQ(o->GetComponent<Box>(), builder->added);
}

TEST_F(ComponentLookupTest, HierarchyLookupsSkipInactiveObjectsUnlessAsked) {
  // root (Marker)
  //   off   (inactive; Box)
  //     deep  (Ball)          active itself, inactive in the hierarchy
  //   on    (Crate)
  //     leaf  (Marker)
  GameObject* root = scene.CreateGameObject("root");
  Marker* rootMarker = root->AddComponent<Marker>();
  GameObject* off = scene.CreateGameObject("off", root->transform());
  Box* offBox = off->AddComponent<Box>();
  GameObject* deep = scene.CreateGameObject("deep", off->transform());
  Ball* deepBall = deep->AddComponent<Ball>();
  GameObject* on = scene.CreateGameObject("on", root->transform());
  Crate* onCrate = on->AddComponent<Crate>();
  GameObject* leaf = scene.CreateGameObject("leaf", on->transform());
  Marker* leafMarker = leaf->AddComponent<Marker>();
  off->SetActive(false);

  struct Case {
    const char* query;
    const void* got;
    const void* expected;
  };
  const Case cases[] = {
      {"Shape in root's children", root->GetComponentInChildren<Shape>(), onCrate},
      {"Shape in root's children, inactive too", root->GetComponentInChildren<Shape>(true), offBox},
      {"Ball in root's children", root->GetComponentInChildren<Ball>(), nullptr},
      {"Ball in root's children, inactive too", root->GetComponentInChildren<Ball>(true), deepBall},
      {"Marker in root's children (itself first)", root->GetComponentInChildren<Marker>(),
       rootMarker},
      {"Marker in on's children", on->GetComponentInChildren<Marker>(), leafMarker},
      {"Shape in off's children (off inactive)", off->GetComponentInChildren<Shape>(), nullptr},
      {"Shape in deep's parents", deep->GetComponentInParent<Shape>(), nullptr},
      {"Shape in deep's parents, inactive too", deep->GetComponentInParent<Shape>(true), deepBall},
      {"Box in deep's parents, inactive too", deep->GetComponentInParent<Box>(true), offBox},
      {"Marker in deep's parents (past the inactive ones)", deep->GetComponentInParent<Marker>(),
       rootMarker},
      {"Box in leaf's parents", leaf->GetComponentInParent<Box>(), onCrate},
      {"Absent in leaf's parents", leaf->GetComponentInParent<Absent>(true), nullptr},
      {"Shape of type anywhere", scene.FindObjectOfType<Shape>(), onCrate},
      {"Ball of type anywhere, inactive too", scene.FindObjectOfType<Ball>(true), deepBall},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.query;

  EXPECT_THAT(root->GetComponentsInChildren<Shape>(), ElementsAre(static_cast<Shape*>(onCrate)));
  EXPECT_THAT(root->GetComponentsInChildren<Shape>(true),
              ElementsAre(static_cast<Shape*>(offBox), static_cast<Shape*>(deepBall),
                          static_cast<Shape*>(onCrate)));
  EXPECT_THAT(root->GetComponentsInChildren<Marker>(), ElementsAre(rootMarker, leafMarker));
}

TEST_F(ComponentLookupTest, ComponentsFromPrefabsAreFoundByBase) {
  // Loaded components are attached without their static type at hand.
  engine::ComponentRegistry registry;
  registry.Register<Crate>("Crate");
  registry.Register<Handle>("Handle");
  engine::PrefabLoadResult loaded = engine::Prefab::Parse(
      R"({ "objects": [ { "name": "Stack",
            "components": [ {"type": "Handle"}, {"type": "Crate"} ],
            "children": [ { "name": "Top", "components": [ {"type": "Crate"} ] } ] } ] })",
      "stack", registry);
  ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
  GameObject* stack = scene.Instantiate(*loaded.prefab);
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->GetComponentAt(1)->typeIndex(), ComponentTypeIndex::Of<Crate>());
  EXPECT_EQ(static_cast<Component*>(stack->GetComponent<Shape>()), stack->GetComponentAt(1));
  EXPECT_EQ(IndexOf(*stack, stack->GetComponent<Pressable>()), 0);
  EXPECT_EQ(stack->GetComponentsInChildren<Box>().size(), 2u);
  EXPECT_EQ(stack->GetChild(0)->GetComponentInParent<Pressable>(),
            stack->GetComponent<Pressable>());
}

}  // namespace
