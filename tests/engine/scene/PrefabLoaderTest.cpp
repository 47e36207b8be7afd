/*
 * Writes small JSON texts to a temporary directory, loads them through Prefab::LoadFile with a
 * registry of test components, and checks either the objects built or the error returned. Loading
 * and building are separate steps: a load yields a prefab or an error, and Scene::Populate or
 * Scene::Instantiate then creates objects from the prefab. The success tests lean on one document
 * whose objects point at each other, while a table of faulty documents drives a parameterised
 * test. A counter raised by Awake shows when lifecycle code ran.
 */
#include <gmock/gmock.h>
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

using engine::Color;
using engine::Component;
using engine::ComponentRegistry;
using engine::FieldReader;
using engine::GameObject;
using engine::Prefab;
using engine::PrefabLoadResult;
using engine::Scene;
using engine::Transform;
using engine::Vector3;
using ::testing::HasSubstr;

// Shared by the whole process and not reset between tests, so its absolute value depends on what
// ran earlier. Tests take a reading first and compare the difference.
int g_awakeCount = 0;

// Carries one field of each basic kind the reader handles, plus a pointer to a Transform and a
// pointer to another component, because the two resolve an object id differently.
class Mover : public Component {
 public:
  float speed = 0;
  int count = 0;
  bool loop = false;
  std::string label;
  Vector3 offset{0, 0, 0};
  Color tint;
  std::vector<Vector3> path;
  Transform* target = nullptr;
  Mover* buddy = nullptr;
  // Not bound to a JSON key. Awake copies target into it, so a correct value here proves that the
  // reference was already in place when Awake ran, which checking target afterwards could not
  // show.
  Transform* targetSeenInAwake = nullptr;

  void Awake() override {
    ++g_awakeCount;
    targetSeenInAwake = target;
  }
};

// List element that mixes a plain value with a reference, so resolving references has to reach
// inside the elements of a vector.
struct Stop {
  int kind = 0;
  Transform* at = nullptr;
};

class Holder : public Component {
 public:
  // The file stores the mode as an integer that follows the declaration order: 0 is Off, 1 is Slow
  // and 2 is Fast. Reordering the enumerators would change what the documents mean.
  enum class Mode { Off, Slow, Fast };
  Mode mode = Mode::Off;
  std::vector<Stop> stops;
  std::vector<GameObject*> things;
};

// Has no fields and is registered without a reader function, for cases where only the component's
// type or id matters.
class Plain : public Component {};

// GoogleTest builds a new fixture for each test, so the directory, registry and scene start fresh
// every time; only the Awake counter carries over.
class PrefabLoaderTest : public ::testing::Test {
 protected:
  PrefabLoaderTest() {
    // The strings are the JSON keys, and they come back in errors after the type name, as in
    // "Mover.speed". A key that is not listed here is rejected as an unknown field, so a new
    // member needs a line here before a document can use it.
    registry.Register<Mover>("Mover", [](Mover& c, FieldReader& r) {
      // Read insists on the key and reports "missing field" without it; the ReadOptional keys
      // below may be left out, as many of the broken documents do to isolate a single fault.
      r.Read("speed", c.speed);
      r.ReadOptional("count", c.count);
      r.ReadOptional("loop", c.loop);
      r.ReadOptional("label", c.label);
      r.ReadOptional("offset", c.offset);
      r.ReadOptional("tint", c.tint);
      r.ReadOptional("path", c.path);
      // A null is accepted as "no target", so the Mover documents here state target even when it
      // is empty, whereas buddy is simply omitted.
      r.Ref("target", c.target);
      r.RefOptional("buddy", c.buddy);
    });
    registry.Register<Holder>("Holder", [](Holder& c, FieldReader& r) {
      r.ReadOptional("mode", c.mode);
      // The inner function runs on a reader for one element, and the element's index becomes part
      // of the field name: a bad kind in the second stop is reported as "Holder.stops[1].kind".
      r.ReadList("stops", c.stops, [](FieldReader& e, Stop& s) {
        e.Read("kind", s.kind);
        e.Ref("at", s.at);
      });
      // Takes the whole array of references in one call, unlike stops, whose elements are structs
      // and need their own reader.
      r.RefOptional("things", c.things);
    });
    registry.Register<Plain>("Plain");
  }

  // Returns the full path so that a test can compare it with the path in an error. A second call
  // with the same name in one test overwrites the first file.
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const std::filesystem::path file = dir / (name + ".json");
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the loader opens it.
    std::ofstream(file) << text;
    return file;
  }

  // The result holds a prefab or an error; callers assert ok() before they dereference the prefab.
  PrefabLoadResult Load(const std::string& name, const std::string& text) {
    return Prefab::LoadFile(Write(name, text), registry);
  }

  testsupport::TempDir dir;
  ComponentRegistry registry;
  Scene scene{"loader"};
};

// References run both ways: the turret's Mover points at the barrel, which comes later in the
// text, and the barrel's Mover points back at the turret. A single pass in reading order could not
// resolve them all. Ids are separate from names ("barrel" against "Barrel"), and Rack shows that
// an id may be left out.
const char* kTurret = R"({ "objects": [
  { "id": "turret", "name": "Turret", "layer": 3,
    "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
    "components": [
      { "type": "Mover", "id": "turret.mover", "speed": 2.5, "count": 4, "loop": true,
        "label": "main", "offset": [1, 0, 0], "tint": "#ff000080",
        "path": [[0, 0, 0], [1, 1, 1]],
        "target": {"ref": "barrel"}, "buddy": {"ref": "barrel.mover"} } ],
    "children": [
      { "id": "barrel", "name": "Barrel", "active": false,
        "components": [ { "type": "Mover", "id": "barrel.mover", "speed": 1, "target": null,
                          "buddy": {"ref": "turret"} } ] },
      { "name": "Rack",
        "components": [ { "type": "Holder", "mode": 2,
                          "stops": [ {"kind": 1, "at": {"ref": "barrel"}}, {"kind": 2, "at": null} ],
                          "things": [ {"ref": "turret"}, {"ref": "barrel"} ] } ] } ] } ] })";

TEST_F(PrefabLoaderTest, ReadsFieldsTransformsAndReferences) {
  PrefabLoadResult loaded = Load("turret", kTurret);
  ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
  // Read after the load, so the difference below counts only what Populate triggers.
  const int awakeBefore = g_awakeCount;
  ASSERT_TRUE(scene.Populate(*loaded.prefab));
  // Two Movers exist, on Turret and on Barrel. Barrel is inactive, so the count of 2 also fixes
  // that Populate runs Awake on components of inactive objects.
  EXPECT_EQ(g_awakeCount, awakeBefore + 2);

  GameObject* turret = scene.Find("Turret");
  GameObject* barrel = scene.Find("Turret/Barrel");
  GameObject* rack = scene.Find("Turret/Rack");
  ASSERT_TRUE(turret && barrel && rack);
  EXPECT_EQ(turret->layer(), 3);
  EXPECT_FALSE(barrel->activeSelf());
  // A yaw of 90 turns forward from +Z to +X, which gives an x of 1.
  EXPECT_NEAR(turret->transform()->forward().x, 1.0f, 1e-5f);
  EXPECT_NEAR(turret->transform()->localScale().y, 2.0f, 1e-6f);
  EXPECT_NEAR(turret->transform()->position().z, 3.0f, 1e-6f);

  auto* m = turret->GetComponent<Mover>();
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->speed, 2.5f);
  EXPECT_EQ(m->count, 4);
  EXPECT_TRUE(m->loop);
  EXPECT_EQ(m->label, "main");
  EXPECT_EQ(m->offset, Vector3(1, 0, 0));
  EXPECT_NEAR(m->tint.r, 1.0f, 1e-6f);
  EXPECT_NEAR(m->tint.g, 0.0f, 1e-6f);
  // The colour text is red, green, blue, alpha in pairs of hex digits: the last pair, 80, is 128,
  // so alpha is 128/255, about 0.502.
  EXPECT_NEAR(m->tint.a, 128.0f / 255.0f, 1e-6f);
  ASSERT_EQ(m->path.size(), 2u);
  EXPECT_EQ(m->path[1], Vector3(1, 1, 1));
  // The reference names the object "barrel", but the field is a Transform pointer, so it resolves
  // to that object's transform.
  EXPECT_EQ(m->target, barrel->transform());
  EXPECT_EQ(m->targetSeenInAwake, barrel->transform()) << "references are set before Awake";
  EXPECT_EQ(m->buddy, barrel->GetComponent<Mover>());
  EXPECT_EQ(barrel->GetComponent<Mover>()->target, nullptr);
  EXPECT_EQ(barrel->GetComponent<Mover>()->buddy, m) << "an object id names its component";

  auto* h = rack->GetComponent<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->mode, Holder::Mode::Fast);
  ASSERT_EQ(h->stops.size(), 2u);
  EXPECT_EQ(h->stops[0].kind, 1);
  EXPECT_EQ(h->stops[0].at, barrel->transform());
  EXPECT_EQ(h->stops[1].at, nullptr);
  // ElementsAre also checks order, so the references must arrive in the order the file lists them.
  EXPECT_THAT(h->things, ::testing::ElementsAre(turret, barrel));
}

// References must be remapped for each copy. If they were shared, the second turret would aim at
// the first one's barrel.
TEST_F(PrefabLoaderTest, InstantiatedCopiesReferenceTheirOwnObjects) {
  PrefabLoadResult loaded = Load("turret", kTurret);
  ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
  GameObject* holder = scene.CreateGameObject("Holder");
  // The prefab root sits at x = 1 locally, so under this parent its world x becomes 100 + 1 = 101.
  holder->transform()->SetPosition({100, 0, 0});

  GameObject* a = scene.Instantiate(*loaded.prefab, holder->transform());
  GameObject* b = scene.Instantiate(*loaded.prefab, holder->transform());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->name(), "Turret(Clone)");
  EXPECT_EQ(b->name(), "Turret(Clone)");
  EXPECT_EQ(a->transform()->GetChild(0)->name(), "Barrel") << "only the root is renamed";
  EXPECT_EQ(a->transform()->parent(), holder->transform());
  EXPECT_NEAR(a->transform()->position().x, 101.0f, 1e-5f) << "local values are kept";

  Transform* barrelA = a->transform()->Find("Barrel");
  Transform* barrelB = b->transform()->Find("Barrel");
  auto* moverA = a->GetComponent<Mover>();
  auto* moverB = b->GetComponent<Mover>();
  EXPECT_NE(moverA, moverB);
  EXPECT_EQ(moverA->target, barrelA);
  EXPECT_EQ(moverB->target, barrelB);
  EXPECT_EQ(moverA->buddy, barrelA->gameObject()->GetComponent<Mover>());
  // Checks the link from child back to root in the second copy, the direction opposite to the
  // target checks above.
  EXPECT_EQ(barrelB->gameObject()->GetComponent<Mover>()->buddy, moverB);
  auto* holderA = a->transform()->Find("Rack")->gameObject()->GetComponent<Holder>();
  EXPECT_EQ(holderA->stops[0].at, barrelA);
  EXPECT_THAT(holderA->things, ::testing::ElementsAre(a, barrelA->gameObject()));

  // Changing one copy must reach neither its sibling nor an instance made later from the same
  // prefab.
  moverA->speed = 99;
  EXPECT_FLOAT_EQ(moverB->speed, 2.5f);
  GameObject* c = scene.Instantiate(*loaded.prefab);
  EXPECT_FLOAT_EQ(c->GetComponent<Mover>()->speed, 2.5f) << "the prefab itself never changes";
  // Without a parent argument the copy becomes a root of the scene.
  EXPECT_EQ(c->transform()->parent(), nullptr);
}

// Instantiate returns a single object, so a prefab with two roots is refused with a null result,
// while Populate accepts the same prefab.
TEST_F(PrefabLoaderTest, InstantiateNeedsExactlyOneRoot) {
  PrefabLoadResult loaded = Load(
      "two", R"({"objects": [ {"name": "A"}, {"name": "B", "components": [{"type": "Plain"}]} ]})");
  ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
  EXPECT_EQ(scene.Instantiate(*loaded.prefab), nullptr);
  // The refusal must come before anything is created, or a stray root would be left behind here.
  EXPECT_EQ(scene.rootCount(), 0);
  ASSERT_TRUE(scene.Populate(*loaded.prefab));
  EXPECT_NE(scene.Find("A"), nullptr);
  EXPECT_NE(scene.Find("B")->GetComponent<Plain>(), nullptr);
}

TEST_F(PrefabLoaderTest, MissingFileNamesTheFile) {
  // Only the path is formed; nothing is written, so opening it has to fail.
  const std::filesystem::path file = dir / "absent.json";
  PrefabLoadResult loaded = Prefab::LoadFile(file, registry);
  EXPECT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error.file, file.string());
  EXPECT_THAT(loaded.error.reason, HasSubstr("cannot open"));
}

// One row of the fault table. The object path and field are compared exactly, the reason only as a
// substring, so a message may carry more detail than the row quotes.
struct BrokenCase {
  // Serves both as the file name and as the test name, so it must be unique and use only letters,
  // digits and underscores, as GoogleTest requires.
  const char* name;
  const char* json;
  // Object names from the root down, joined by slashes. An object without a name appears as its
  // index among its siblings, so a nameless second child of Root is "Root/[1]".
  const char* objectPath;
  // A component's field is written as type and key, such as "Mover.speed"; a fault in the
  // component entry itself uses its position, such as "components[1].type".
  const char* field;
  const char* reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenCase. Without it, a failure would print the struct's raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
  *os << c.name;
}

// One broken file per fault the loader must catch; each names the object path and the field.
const BrokenCase kBroken[] = {
    {"bad_syntax", R"({"objects": [ {"name": "A",, } ]})", "", "", "invalid JSON"},
    {"not_an_object", R"([1, 2])", "", "", "expected a JSON object"},
    // A number past a double's range is the parser's out_of_range error (found by fuzzing).
    {"number_past_double_range", R"({"objects": [ {"name": "A", "layer": 1e400} ]})", "", "",
     "number overflow"},
    {"no_objects", R"({})", "", "objects", "missing field"},
    {"unknown_top_key", R"({"objects": [], "extra": 1})", "", "extra", "unknown field"},
    {"unnamed_root", R"({"objects": [ {"layer": 1} ]})", "[0]", "name", "missing field"},
    {"unnamed_child", R"({"objects": [ {"name": "Root", "children": [ {"name": "A"}, {} ]} ]})",
     "Root/[1]", "name", "missing field"},
    {"unknown_type",
     R"({"objects": [ {"name": "Root", "children": [ {"name": "Child",
         "components": [ {"type": "Plain"}, {"type": "Nope"} ]} ]} ]})",
     "Root/Child", "components[1].type", "unknown component type 'Nope'"},
    {"missing_field",
     R"({"objects": [ {"name": "Root", "components": [ {"type": "Mover", "target": null} ]} ]})",
     "Root", "Mover.speed", "missing field"},
    {"ill_typed_field",
     R"({"objects": [ {"name": "Root", "children": [ {"name": "Child", "children": [ {"name": "Leaf",
         "components": [ {"type": "Mover", "speed": "fast", "target": null} ]} ]} ]} ]})",
     "Root/Child/Leaf", "Mover.speed", "expected a number, got string"},
    {"vector_size",
     R"({"objects": [ {"name": "Root", "components": [ {"type": "Mover", "speed": 1, "target": null, "offset": [1, 2]} ]} ]})",
     "Root", "Mover.offset", "expected an array of 3 numbers"},
    {"bad_colour",
     R"({"objects": [ {"name": "Root", "components": [ {"type": "Mover", "speed": 1, "target": null, "tint": "#12"} ]} ]})",
     "Root", "Mover.tint", "expected a colour"},
    {"int_out_of_range",
     R"({"objects": [ {"name": "Root", "components": [ {"type": "Mover", "speed": 1, "target": null, "count": 10000000000} ]} ]})",
     "Root", "Mover.count", "out of range"},
    {"bad_vector_element",
     R"({"objects": [ {"name": "Root", "components": [ {"type": "Mover", "speed": 1, "target": null, "path": [[0, 0, 0], [1, "x", 1]]} ]} ]})",
     "Root", "Mover.path", "[1]: [1]: expected a number"},
    {"dangling_reference",
     R"({"objects": [ {"name": "Root", "components": [ {"type": "Mover", "speed": 1, "target": {"ref": "ghost"}} ]} ]})",
     "Root", "Mover.target", "dangling reference"},
    {"reference_of_wrong_type",
     R"({"objects": [ {"name": "Root", "components": [ {"type": "Mover", "speed": 1, "target": null, "buddy": {"ref": "h"}},
                                                       {"type": "Holder", "id": "h", "stops": []} ]} ]})",
     "Root", "Mover.buddy", "names a Holder, not a Mover"},
    {"object_lacks_component",
     R"({"objects": [ {"name": "Root", "components": [ {"type": "Mover", "speed": 1, "target": null, "buddy": {"ref": "p"}} ]},
                      {"name": "Other", "id": "p"} ]})",
     "Root", "Mover.buddy", "names object 'Other', which has no Mover"},
    {"reference_syntax",
     R"({"objects": [ {"name": "Root", "components": [ {"type": "Mover", "speed": 1, "target": "Root"} ]} ]})",
     "Root", "Mover.target", "expected a reference"},
    {"duplicate_object_id",
     R"({"objects": [ {"name": "Root", "children": [ {"name": "A", "id": "x"}, {"name": "B", "id": "x"} ]} ]})",
     "Root/B", "id", "duplicate id 'x'"},
    {"duplicate_component_id",
     R"({"objects": [ {"name": "Root", "id": "x", "components": [ {"type": "Plain", "id": "x"} ]} ]})",
     "Root", "components[0].id", "duplicate id 'x'"},
    {"misspelt_field",
     R"({"objects": [ {"name": "Root", "components": [ {"type": "Mover", "speed": 1, "target": null, "sped": 2} ]} ]})",
     "Root", "Mover.sped", "unknown field"},
    {"misspelt_object_key", R"({"objects": [ {"name": "Root", "actve": false} ]})", "Root", "actve",
     "unknown field"},
    {"ill_typed_active", R"({"objects": [ {"name": "Root", "active": "yes"} ]})", "Root", "active",
     "expected a boolean"},
    {"bad_transform", R"({"objects": [ {"name": "Root", "transform": {"position": "up"}} ]})",
     "Root", "transform.position", "expected an array of 3 numbers"},
    {"unknown_transform_key",
     R"({"objects": [ {"name": "Root", "transform": {"pos": [0, 0, 0]}} ]})", "Root",
     "transform.pos", "unknown field"},
    {"nested_list_field",
     R"({"objects": [ {"name": "Root", "components": [ {"type": "Holder",
         "stops": [ {"kind": 1, "at": null}, {"kind": "two", "at": null} ]} ]} ]})",
     "Root", "Holder.stops[1].kind", "expected an integer"},
    {"nested_list_unknown_field",
     R"({"objects": [ {"name": "Root", "components": [ {"type": "Holder", "stops": [ {"kind": 1, "at": null, "extra": 0} ]} ]} ]})",
     "Root", "Holder.stops[0].extra", "unknown field"},
    {"nested_list_dangling",
     R"({"objects": [ {"name": "Root", "components": [ {"type": "Holder", "stops": [ {"kind": 1, "at": {"ref": "nowhere"}} ]} ]} ]})",
     "Root", "Holder.stops[0].at", "dangling reference"},
    {"reference_list_not_array",
     R"({"objects": [ {"name": "Root", "components": [ {"type": "Holder", "stops": [], "things": {"ref": "x"}} ]} ]})",
     "Root", "Holder.things", "expected an array of references"},
};

// Combines the existing fixture with WithParamInterface, since PrefabLoaderTest already derives
// from testing::Test and TestWithParam would bring in a second copy of that base.
class BrokenFileTest : public PrefabLoaderTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFileTest, FailsNamingFileObjectAndFieldAndBuildsNothing) {
  const BrokenCase& c = GetParam();
  // Calls Write and LoadFile separately instead of Load, because the path is needed below to
  // compare with the error.
  const std::filesystem::path file = Write(c.name, c.json);
  const int awakeBefore = g_awakeCount;
  PrefabLoadResult loaded = Prefab::LoadFile(file, registry);
  EXPECT_FALSE(loaded.ok());
  // A failed load must hand over no partial prefab, even when the fault lies deep in the tree or
  // in the last reference.
  EXPECT_EQ(loaded.prefab, nullptr);
  EXPECT_EQ(loaded.error.file, file.string());
  EXPECT_EQ(loaded.error.objectPath, c.objectPath);
  EXPECT_EQ(loaded.error.field, c.field);
  EXPECT_THAT(loaded.error.reason, HasSubstr(c.reason));
  const std::string text = loaded.error.ToString();
  EXPECT_THAT(text, HasSubstr(file.string()));
  EXPECT_THAT(text, HasSubstr(c.objectPath));
  EXPECT_THAT(text, HasSubstr(c.field));
  EXPECT_EQ(g_awakeCount, awakeBefore) << "a failed load runs no lifecycle";
}

// The lambda names each test after its row, so one case can be filtered by name; the default would
// be a bare index that shifts when rows are inserted.
INSTANTIATE_TEST_SUITE_P(Loader, BrokenFileTest, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ComponentRegistryTest, RefusesADuplicateName) {
  ComponentRegistry registry;
  EXPECT_TRUE(registry.Register<Plain>("Plain"));
  // The first registration wins. The next check confirms that the refused call did not replace
  // Plain with Mover under that name.
  EXPECT_FALSE(registry.Register<Mover>("Plain"));
  EXPECT_EQ(registry.Find("Plain")->type, std::type_index(typeid(Plain)));
  EXPECT_EQ(registry.Find("Missing"), nullptr);
}

}  // namespace
