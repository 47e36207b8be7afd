/*
 * Checks references that read null once their target is gone, instead of dangling. Destroying a
 * scene object or component only flags it, and references keep returning it until ProcessDestroyed
 * has run. The same holds through base types, in lists and for fields read from a scene file,
 * while a reference to an interface works only if the object behind it is trackable. A reference
 * also remembers whether it was ever set, which tells a lost target from one that never existed.
 */
#include "engine/scene/ObjectRef.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "support/TempDir.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::ObjectRef;
using engine::Scene;
using engine::Transform;

class Marker : public Component {
 public:
  // Read from the scene file in the last test, to show that the reference reached the right
  // component.
  int value = 0;
};

// Refers to other objects of its file the way map components do.
class Watcher : public Component {
 public:
  ObjectRef<Transform> target;
  ObjectRef<Marker> marker;
  // Entries may be null, and a destroyed target leaves its entry in place.
  std::vector<ObjectRef<GameObject>> things;
};

class IPing {
 public:
  virtual ~IPing() = default;
  virtual int Ping() const = 0;
};
// The interface itself knows nothing of tracking; the implementor adds it as a second base, which
// a reference made from an IPing pointer has to find.
class TrackedPing : public engine::Trackable, public IPing {
 public:
  int Ping() const override { return 7; }
};
class PlainPing : public IPing {
 public:
  int Ping() const override { return 1; }
};

TEST(ObjectRefTest, ReadsNullOnceTheDestroyTakesEffectNotBefore) {
  Scene scene;
  GameObject* object = scene.CreateGameObject("Target");
  Marker* marker = object->AddComponent<Marker>();
  GameObject* other = scene.CreateGameObject("Other");
  Marker* otherMarker = other->AddComponent<Marker>();

  ObjectRef<GameObject> objectRef = object;
  ObjectRef<Transform> transformRef = object->transform();
  ObjectRef<Marker> markerRef = marker;
  ObjectRef<Component> otherRef = otherMarker;

  Scene::Destroy(object);
  // Only the component is destroyed here, so its object must survive.
  Scene::Destroy(otherMarker);
  // Still reachable until the end of the frame, flagged as being destroyed.
  ASSERT_EQ(objectRef.get(), object);
  EXPECT_TRUE(objectRef->IsDestroyed());
  EXPECT_EQ(transformRef.get(), object->transform());
  EXPECT_EQ(markerRef.get(), marker);
  EXPECT_EQ(otherRef.get(), otherMarker);

  scene.ProcessDestroyed();
  EXPECT_EQ(objectRef.get(), nullptr);
  EXPECT_EQ(transformRef.get(), nullptr);
  EXPECT_EQ(markerRef.get(), nullptr);
  EXPECT_EQ(otherRef.get(), nullptr) << "a component destroyed alone";
  EXPECT_FALSE(objectRef);
  // Still true after the target is gone, unlike for a reference that was never given one.
  EXPECT_TRUE(objectRef.WasSet());
  EXPECT_EQ(scene.Find("Other"), other) << "its object stays";
}

TEST(ObjectRefTest, AReusedSlotDoesNotBringAnOldReferenceBack) {
  Scene scene;
  GameObject* first = scene.CreateGameObject("First");
  ObjectRef<GameObject> old = first;
  Scene::Destroy(first);
  scene.ProcessDestroyed();
  // New objects take the freed slots, with a new generation each.
  std::vector<ObjectRef<GameObject>> fresh;
  // Eight new objects after one was freed, so that its slot can be taken again; the old reference
  // must stay null even then.
  for (int i = 0; i < 8; ++i) fresh.emplace_back(scene.CreateGameObject("New"));
  EXPECT_EQ(old.get(), nullptr);
  for (const auto& ref : fresh) EXPECT_NE(ref.get(), nullptr);
}

TEST(ObjectRefTest, CopiesAndComparisonsFollowTheTarget) {
  Scene scene;
  GameObject* a = scene.CreateGameObject("A");
  GameObject* b = scene.CreateGameObject("B");
  ObjectRef<GameObject> refA = a;
  ObjectRef<GameObject> copy = refA;
  ObjectRef<GameObject> refB = b;
  ObjectRef<GameObject> none;

  EXPECT_TRUE(copy == refA);
  EXPECT_TRUE(copy == a);
  EXPECT_FALSE(refA == refB);
  EXPECT_TRUE(none == nullptr);
  EXPECT_FALSE(none.WasSet());

  // Destroying both targets makes references to two different objects compare equal, since the
  // comparison goes by what they read now.
  Scene::Destroy(a);
  Scene::Destroy(b);
  scene.ProcessDestroyed();
  // Both read null now, so they compare equal to each other and to null.
  EXPECT_TRUE(copy == nullptr);
  EXPECT_TRUE(refA == refB);
  // Assigning null also forgets that the reference was set, which losing the target does not do.
  copy = nullptr;
  EXPECT_FALSE(copy.WasSet());

  // A reference to a base type made from one to a derived type.
  GameObject* c = scene.CreateGameObject("C");
  ObjectRef<Marker> marker = c->AddComponent<Marker>();
  ObjectRef<Component> base = marker;
  EXPECT_EQ(base.get(), marker.get());
}

TEST(ObjectRefTest, ListsSkipAndDropDestroyedMembers) {
  Scene scene;
  std::vector<ObjectRef<GameObject>> list;
  std::vector<GameObject*> made;
  for (const char* name : {"A", "B", "C", "D"}) {
    made.push_back(scene.CreateGameObject(name));
    list.emplace_back(made.back());
  }
  // B and D go, so the gaps fall in the middle and at the end of the list.
  Scene::Destroy(made[1]);
  Scene::Destroy(made[3]);
  scene.ProcessDestroyed();

  std::vector<std::string> live;
  // Each entry converts to a plain pointer, null for a destroyed object, so the check below is
  // needed before use.
  for (GameObject* object : list)
    if (object) live.push_back(object->name());
  EXPECT_EQ(live, (std::vector<std::string>{"A", "C"}));

  // Removes the entries that read null and keeps the rest in order: four become two, A and then C.
  engine::EraseDestroyed(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].get(), made[0]);
  EXPECT_EQ(list[1].get(), made[2]);
}

TEST(ObjectRefTest, InterfacesAreFollowedThroughTheirTrackableImplementor) {
  auto tracked = std::make_unique<TrackedPing>();
  // The static type is only the interface, so the tracking part must be found from the object
  // itself.
  ObjectRef<IPing> ref = static_cast<IPing*>(tracked.get());
  ASSERT_NE(ref.get(), nullptr);
  EXPECT_EQ(ref->Ping(), 7);
  tracked.reset();
  EXPECT_EQ(ref.get(), nullptr);

  // An implementor that is not tracked cannot be followed safely: never a dangling read.
  PlainPing plain;
  // Reads null from the start, although the object is alive.
  ObjectRef<IPing> untracked = static_cast<IPing*>(&plain);
  EXPECT_EQ(untracked.get(), nullptr);
}

TEST(ObjectRefTest, SceneFieldsReadAsReferencesFollowDestroyedTargets) {
  testsupport::TempDir dir;
  engine::ComponentRegistry registry;
  registry.Register<Marker>("Marker",
                            [](Marker& m, engine::FieldReader& r) { r.Read("value", m.value); });
  registry.Register<Watcher>("Watcher", [](Watcher& w, engine::FieldReader& r) {
    r.Ref("target", w.target);
    r.RefOptional("marker", w.marker);
    r.RefOptional("things", w.things);
  });
  const auto file = dir.path() / "watch.json";
  // The watcher refers to "a" and "b" before the file defines them, so references can be resolved
  // only once the objects are known. The temporary stream closes the file before it is loaded.
  std::ofstream(file) << R"({"objects": [
    {"name": "Root", "components": [
       {"type": "Watcher", "target": {"ref": "a"}, "marker": {"ref": "b"},
        "things": [{"ref": "a"}, {"ref": "b"}, null]}],
     "children": [
       {"id": "a", "name": "A"},
       {"id": "b", "name": "B", "components": [{"type": "Marker", "value": 4}]}]}]})";
  engine::PrefabLoadResult loaded = engine::Prefab::LoadFile(file, registry);
  ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
  Scene scene;
  ASSERT_TRUE(scene.Populate(*loaded.prefab));

  auto* watcher = scene.Find("Root")->GetComponent<Watcher>();
  ASSERT_NE(watcher, nullptr);
  GameObject* a = scene.Find("Root/A");
  GameObject* b = scene.Find("Root/B");
  // The file names an object by its id, and the field's type picks what is taken from it: here its
  // Transform, below its Marker.
  EXPECT_EQ(watcher->target.get(), a->transform());
  ASSERT_NE(watcher->marker.get(), nullptr);
  EXPECT_EQ(watcher->marker->value, 4);
  // The null entry keeps its place, so the list has three elements and not two.
  ASSERT_EQ(watcher->things.size(), 3u);
  EXPECT_EQ(watcher->things[0].get(), a);
  EXPECT_EQ(watcher->things[1].get(), b);
  EXPECT_EQ(watcher->things[2].get(), nullptr);

  // Destroying the object takes its Marker along, so both references to it read null while those
  // to the other object hold.
  Scene::Destroy(b);
  scene.ProcessDestroyed();
  EXPECT_EQ(watcher->target.get(), a->transform());
  EXPECT_EQ(watcher->marker.get(), nullptr);
  EXPECT_EQ(watcher->things[1].get(), nullptr);
}

}  // namespace
