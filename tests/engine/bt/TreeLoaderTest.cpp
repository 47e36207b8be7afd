// Loading trees: every fault names the file, the line, the node and the attribute; ports take
// literals of their type or blackboard entries; subtrees remap their keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "ScriptedTasks.h"
#include "engine/bt/Blackboard.h"
#include "engine/bt/Parallel.h"
#include "engine/bt/Repeat.h"
#include "engine/bt/Tree.h"
#include "engine/bt/TreeLoader.h"
#include "support/TempDir.h"

namespace {

using bttest::Build;
using bttest::OneTree;
using engine::Vector3;
using engine::bt::TreeLoader;
using engine::bt::TreeLoadResult;
using ::testing::HasSubstr;

// One faulty document and the error the loader must report for it. An empty node means the fault
// belongs to no node, an empty attribute that no single attribute is to blame.
struct BrokenTree {
  const char* name;
  std::string xml;
  int line;
  // The path runs from the tree's ID downwards, joined by slashes. A node with a name attribute
  // shows it in brackets after its type, and a subtree adds its ID. Faults outside a tree name
  // just the element, root or include.
  const char* node;
  const char* attribute;
  const char* reason;  // a part of the reason
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BrokenTree. Without it a failing row would be printed as raw bytes.
void PrintTo(const BrokenTree& c, std::ostream* os) {
  *os << c.name;
}

// kBroken copies these three strings while globals are initialised, which runs in order of
// definition within a file, so they have to stay above it. The tree inside is sound, leaving the
// absent format as the only fault.
const std::string kNoFormat =
    "<root>\n<BehaviorTree ID=\"Main\"><Step id=\"a\" results=\"S\"/></BehaviorTree></root>";
const std::string kOldFormat =
    "<root BTCPP_format=\"3\">\n<BehaviorTree ID=\"Main\"><Step id=\"a\" "
    "results=\"S\"/></BehaviorTree></root>";
// Both trees are well formed. The fault is that nothing says which one to run, so it is reported
// against the attribute that is absent.
const std::string kTwoTreesNoMain =
    "<root BTCPP_format=\"4\">\n<BehaviorTree ID=\"A\"><Step id=\"a\" "
    "results=\"S\"/></BehaviorTree>\n"
    "<BehaviorTree ID=\"B\"><Step id=\"b\" results=\"S\"/></BehaviorTree></root>";

const BrokenTree kBroken[] = {
    {"MalformedXml", "<root BTCPP_format=\"4\">\n<BehaviorTree ID=\"Main\">\n<Sequence>\n</root>",
     3, "", "", "malformed XML"},
    {"FormatMissing", kNoFormat, 1, "root", "BTCPP_format", "missing"},
    {"FormatThree", kOldFormat, 1, "root", "BTCPP_format", "only format \"4\""},
    {"MainTreeAbsent",
     "<root BTCPP_format=\"4\" main_tree_to_execute=\"Nope\">\n<BehaviorTree ID=\"Main\"><Step "
     "id=\"a\" results=\"S\"/></BehaviorTree></root>",
     1, "root", "main_tree_to_execute", "no BehaviorTree with ID \"Nope\""},
    {"TwoTreesWithoutMain", kTwoTreesNoMain, 1, "root", "main_tree_to_execute", "several trees"},
    {"UnknownNodeType",
     OneTree("<Sequence>\n<Step id=\"a\" results=\"S\"/>\n<Dance/>\n</Sequence>"), 5,
     "Main/Sequence/Dance", "", "unknown node type 'Dance'"},
    {"UnknownGenericId", OneTree("<Action ID=\"Dance\"/>"), 3, "Main/Dance", "ID",
     "unknown node type 'Dance'"},
    {"GenericFormOfTheWrongKind",
     OneTree("<Decorator ID=\"Sequence\"><Step id=\"a\" results=\"S\"/></Decorator>"), 3,
     "Main/Sequence", "ID", "is a control node, not a decorator"},
    {"MissingRequiredPort", OneTree("<Sequence>\n<Step id=\"a\"/>\n</Sequence>"), 4,
     "Main/Sequence/Step", "results", "missing required port"},
    {"NamedNodeInThePath",
     OneTree("<Sequence name=\"carry\">\n<Check id=\"c\" name=\"full\"/>\n</Sequence>"), 4,
     "Main/Sequence(carry)/Check(full)", "value", "missing required port"},
    {"BadLiteral", OneTree("<Check id=\"c\" value=\"maybe\"/>"), 3, "Main/Check", "value",
     "expected true or false, got 'maybe'"},
    {"BadVector", OneTree("<WriteVector value=\"1;2\" out=\"{v}\"/>"), 3, "Main/WriteVector",
     "value", "expected 3 numbers"},
    {"BadCount", OneTree("<Repeat num_cycles=\"often\"><Step id=\"a\" results=\"S\"/></Repeat>"), 3,
     "Main/Repeat", "num_cycles", "expected an integer"},
    {"CountOutOfRange",
     OneTree("<Repeat num_cycles=\"-2\"><Step id=\"a\" results=\"S\"/></Repeat>"), 3, "Main/Repeat",
     "num_cycles", "-1 (for ever)"},
    {"RepeatWithoutCount", OneTree("<Repeat><Step id=\"a\" results=\"S\"/></Repeat>"), 3,
     "Main/Repeat", "num_cycles", "missing required port"},
    {"UnknownAttribute", OneTree("<Step id=\"a\" results=\"S\" reslts=\"F\"/>"), 3, "Main/Step",
     "reslts", "unknown port (ports: id, results)"},
    {"AttributeOnAControlNode",
     OneTree("<Sequence speed=\"2\"><Step id=\"a\" results=\"S\"/></Sequence>"), 3, "Main/Sequence",
     "speed", "unknown port (the node has none)"},
    {"OutputGivenALiteral", OneTree("<WriteVector out=\"1;2;3\"/>"), 3, "Main/WriteVector", "out",
     "is an output"},
    {"SettingGivenAnEntry",
     OneTree("<Repeat num_cycles=\"{n}\"><Step id=\"a\" results=\"S\"/></Repeat>"), 3,
     "Main/Repeat", "num_cycles", "not a blackboard entry"},
    {"OneKeyTwoTypes",
     OneTree(
         "<Sequence>\n<Check id=\"c\" value=\"{x}\"/>\n<WriteVector out=\"{x}\"/>\n</Sequence>"),
     5, "Main/Sequence/WriteVector", "out", "blackboard entry 'x' holds bool, not Vector3"},
    {"TaskWithAChild",
     OneTree("<Step id=\"a\" results=\"S\">\n<Step id=\"b\" results=\"S\"/>\n</Step>"), 3,
     "Main/Step", "", "a task has no children, found 1"},
    {"DecoratorWithTwoChildren",
     OneTree(
         "<Inverter>\n<Step id=\"a\" results=\"S\"/><Step id=\"b\" results=\"S\"/>\n</Inverter>"),
     3, "Main/Inverter", "", "exactly one child, found 2"},
    {"ControlWithoutChildren", OneTree("<Sequence/>"), 3, "Main/Sequence", "",
     "at least one child"},
    {"TreeWithTwoRoots", OneTree("<Step id=\"a\" results=\"S\"/><Step id=\"b\" results=\"S\"/>"), 2,
     "Main", "", "exactly one root node, found 2"},
    {"ParallelThresholdAboveChildren",
     OneTree("<Parallel success_count=\"3\"><Step id=\"a\" results=\"S\"/><Step id=\"b\" "
             "results=\"S\"/></Parallel>"),
     3, "Main/Parallel", "success_count", "more than the 2 children"},
    {"SubTreeUnknown", OneTree("<SubTree ID=\"Elsewhere\"/>"), 3, "Main/Elsewhere", "ID",
     "no BehaviorTree with ID \"Elsewhere\""},
    {"SubTreeIncludesItself", OneTree("<Sequence><SubTree ID=\"Main\"/></Sequence>"), 3,
     "Main/Sequence/Main", "ID", "includes itself"},
    {"SubTreeLiteralRemap",
     OneTree("<SubTree ID=\"Inner\" v=\"3\"/></BehaviorTree><BehaviorTree "
             "ID=\"Inner\"><WriteVector out=\"{v}\"/>"),
     3, "Main/Inner", "v", "remapped with {key}"},
    {"FaultInsideASubTree",
     OneTree("<SubTree ID=\"Inner\"/></BehaviorTree>\n<BehaviorTree ID=\"Inner\">\n<Check id=\"c\" "
             "value=\"yes please\"/>"),
     5, "Main/Inner/Check", "value", "expected true or false"},
    {"UnknownTopElement", "<root BTCPP_format=\"4\">\n<include path=\"x.xml\"/></root>", 2,
     "include", "", "expected <BehaviorTree>"},
};

class BrokenTreeTest : public ::testing::TestWithParam<BrokenTree> {};

// File, line, node and attribute are compared whole, so a message with the right wording that
// blames the wrong place still fails.
TEST_P(BrokenTreeTest, FailsNamingFileLineNodeAndAttribute) {
  const BrokenTree& c = GetParam();
  // Parse works on text in memory; the file name is only a label that must come back in the error.
  TreeLoadResult loaded = TreeLoader::Parse(c.xml, "staff.xml", bttest::Factory());
  // Fatal, because the error fields say nothing useful about a tree that loaded.
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error.file, "staff.xml");
  EXPECT_EQ(loaded.error.line, c.line);
  EXPECT_EQ(loaded.error.node, c.node);
  EXPECT_EQ(loaded.error.attribute, c.attribute);
  // A substring is enough, so a row quotes only the telling part, such as "expected 3 numbers" for
  // the vector "1;2".
  EXPECT_THAT(loaded.error.reason, HasSubstr(c.reason));
}

// The row's name ends the test's name. GoogleTest wants these unique and made of letters, digits
// or underscores, so a new row's name can hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Faults, BrokenTreeTest, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TreeLoaderTest, FileErrorsNameThePathAndReadAsOneLine) {
  testsupport::TempDir dir("bt-load");
  const auto file = dir / "carry.xml";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the loader opens it.
  std::ofstream(file) << OneTree("<Sequence>\n<Check id=\"c\" value=\"2\"/>\n</Sequence>");
  TreeLoadResult loaded = TreeLoader::LoadFile(file, bttest::Factory());
  ASSERT_FALSE(loaded.ok());
  // The whole text is compared to pin the order of its parts: path, line, node, attribute, reason.
  EXPECT_EQ(loaded.error.ToString(), file.string() +
                                         ":4: node 'Main/Sequence/Check': attribute 'value': "
                                         "expected true or false, got '2'");
  // With no file there is no line or node to name, so the reason follows straight after the path.
  TreeLoadResult missing = TreeLoader::LoadFile(dir / "none.xml", bttest::Factory());
  ASSERT_FALSE(missing.ok());
  EXPECT_THAT(missing.error.ToString(), HasSubstr("none.xml: cannot open the file"));
}

// Tree B uses the generic elements, with the kind as the tag and the type in ID, and must load
// like the short form. It is chosen by main_tree_to_execute although A comes first. The underscore
// attribute and the TreeNodesModel block must be passed over, not refused as an unknown port or
// top element.
TEST(TreeLoaderTest, GenericFormsNamesAndTheEditorsModel) {
  auto tree = Build(R"(<root BTCPP_format="4" main_tree_to_execute="B">
      <BehaviorTree ID="A"><Step id="x" results="F"/></BehaviorTree>
      <BehaviorTree ID="B">
        <Control ID="Sequence" name="work">
          <Condition ID="Check" id="c" value="true" name="ready"/>
          <Decorator ID="Inverter"><Action ID="Step" id="a" results="F" _description="a note"/></Decorator>
        </Control>
      </BehaviorTree>
      <TreeNodesModel><Action ID="Step"><input_port name="id"/></Action></TreeNodesModel>
    </root>)");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->id(), "B");
  // Sequence, Check, Inverter and Step; tree A and the model's Action are not counted.
  EXPECT_EQ(tree->nodeCount(), 4u);
  // Find goes by the name attribute where there is one, while typeName still gives the type.
  ASSERT_NE(tree->Find("work"), nullptr);
  EXPECT_EQ(tree->Find("work")->typeName(), "Sequence");
  EXPECT_NE(tree->Find<bttest::Check>("ready"), nullptr);
  // Check passes on true, Step fails as its script "F" says, and Inverter turns that into success,
  // so the Sequence succeeds.
  EXPECT_EQ(tree->Tick(0.1f), engine::bt::TaskStatus::Success);
}

TEST(TreeLoaderTest, LiteralsAreParsedToThePortsType) {
  auto tree = Build(OneTree(R"(<Sequence>
      <Parallel success_count="1" failure_count="-1"><Step id="a" results="S"/><Step id="b" results="S"/></Parallel>
      <Repeat num_cycles="-1"><WriteVector value=" 1.5; -2;3e1 " out="{v}"/></Repeat></Sequence>)"));
  ASSERT_NE(tree, nullptr);
  // Nodes without a name attribute are found by their type name.
  auto* parallel = tree->Find<engine::bt::Parallel>("Parallel");
  ASSERT_NE(parallel, nullptr);
  EXPECT_EQ(parallel->successThreshold(), 1);
  // A negative count is resolved against the children before the first tick: -1 with two children
  // reads back as 2.
  EXPECT_EQ(parallel->failureThreshold(), 2);
  // Here -1 is kept as it stands, being the mark for repeating for ever.
  EXPECT_EQ(tree->Find<engine::bt::Repeat>("Repeat")->numCycles(), -1);
  // One tick has to carry the Sequence past the Parallel and run WriteVector at least once. The
  // status is not checked, as the Repeat has no last cycle.
  tree->Tick(0.1f);
  Vector3 v{0.0f};
  ASSERT_TRUE(tree->blackboard().Get("v", v));
  // Blanks around the numbers are skipped and exponents accepted: "3e1" gives 30.
  EXPECT_EQ(v, Vector3(1.5f, -2.0f, 30.0f));
}

// An output written by one node is what a later node reads through the same key; "{=}" and a
// missing shared port both mean the entry of the port's own name.
TEST(TreeLoaderTest, PortsShareEntriesByKey) {
  auto tree = Build(OneTree(R"(<Sequence>
      <WriteVector value="1;2;3" out="{target}"/>
      <WriteVector value="{target}" out="{copy}"/>
      <WriteVector value="{copy}" out="{=}"/></Sequence>)"));
  ASSERT_NE(tree, nullptr);
  // Within this one tick the value travels from the literal to target, then copy, then out, which
  // works because the Sequence runs its children in order.
  EXPECT_EQ(tree->Tick(0.1f), engine::bt::TaskStatus::Success);
  Vector3 out{0.0f};
  ASSERT_TRUE(tree->blackboard().Get("out", out));
  EXPECT_EQ(out, Vector3(1, 2, 3));
  // Entries are made at load, typed by their ports, before any value is written.
  auto fresh = Build(OneTree(R"(<WriteVector out="{target}"/>)"));
  ASSERT_NE(fresh, nullptr);
  // This tree has not been ticked, so the entry can only come from loading.
  ASSERT_NE(fresh->blackboard().FindEntry("target"), nullptr);
  // Typing entries this early is what lets a clash such as the OneKeyTwoTypes row be refused at
  // load.
  EXPECT_EQ(fresh->blackboard().FindEntry("target")->typeLabel(), "Vector3");
  EXPECT_FALSE(fresh->blackboard().FindEntry("target")->HasValue());
}

// Put writes 4;5;6 to mid and copies mid to out. Its first inclusion maps out to the caller's
// result, the second maps nothing, and Shared relies on _autoremap.
TEST(TreeLoaderTest, SubTreesRemapTheirKeys) {
  auto tree = Build(R"(<root BTCPP_format="4" main_tree_to_execute="Main">
      <BehaviorTree ID="Main"><Sequence>
        <SubTree ID="Put" out="{result}"/>
        <SubTree ID="Put"/>
        <SubTree ID="Shared" _autoremap="true"/>
      </Sequence></BehaviorTree>
      <BehaviorTree ID="Put"><Sequence>
        <WriteVector value="4;5;6" out="{mid}"/>
        <WriteVector value="{mid}" out="{out}"/></Sequence></BehaviorTree>
      <BehaviorTree ID="Shared"><WriteVector value="7;8;9" out="{open}"/></BehaviorTree>
    </root>)");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->Tick(0.1f), engine::bt::TaskStatus::Success);
  const auto& board = tree->blackboard();
  Vector3 v{0.0f};
  ASSERT_TRUE(board.Get("result", v));
  EXPECT_EQ(v, Vector3(4, 5, 6));
  // Main never mentions open; _autoremap alone ties the subtree's key to the same name in the
  // caller.
  ASSERT_TRUE(board.Get("open", v));
  EXPECT_EQ(v, Vector3(7, 8, 9));
  // The included tree's own keys stay its own, one set per inclusion.
  EXPECT_FALSE(board.Has("mid"));
  // The second Put did write its out, but unmapped, so it must not appear under the plain name.
  EXPECT_FALSE(board.Has("out"));
  // Private entries are listed under longer names that contain "/mid". If both inclusions of Put
  // shared one entry, the count would be 1.
  int privateMids = 0;
  for (const std::string& name : board.Names())
    if (name.find("/mid") != std::string::npos) ++privateMids;
  EXPECT_EQ(privateMids, 2);
}

}  // namespace

namespace {

// The factory is built here instead of taken from bttest, so the names it knows are exactly those
// registered below.
TEST(TaskFactoryTest, RefusesTakenAndBuiltInNamesAndServesOnlyItsOwnTasks) {
  engine::bt::TaskFactory factory;
  EXPECT_TRUE(factory.Register<bttest::Step>("Walk"));
  EXPECT_FALSE(factory.Register<bttest::Step>("Walk"));
  // Names that already have a meaning in the XML are reserved: a control node, the subtree element
  // and a generic form.
  EXPECT_FALSE(factory.Register<bttest::Step>("Sequence"));
  EXPECT_FALSE(factory.Register<bttest::Step>("SubTree"));
  EXPECT_FALSE(factory.Register<bttest::Step>("Action"));
  // Refused calls leave no entry behind, and built-in nodes are not listed.
  EXPECT_EQ(factory.Names(), std::vector<std::string>{"Walk"});

  // Tags go by the registered name, not the class: bttest::Step answers to Walk here, while the
  // tag Step is unknown.
  EXPECT_TRUE(TreeLoader::Parse(OneTree(R"(<Walk id="a" results="S"/>)"), "t.xml", factory).ok());
  TreeLoadResult other =
      TreeLoader::Parse(OneTree(R"(<Step id="a" results="S"/>)"), "t.xml", factory);
  ASSERT_FALSE(other.ok());
  EXPECT_EQ(other.error.reason, "unknown node type 'Step'");
}

}  // namespace

namespace moods {

// Parse has to share a namespace with Mood: the port templates were included before it, so they
// can find it only by argument-dependent lookup.
enum class Mood { Calm, Busy };

// A value type of the game's own, read by name.
std::string Parse(std::string_view text, Mood& out) {
  // The match is exact and case-sensitive; on other text out keeps its old value.
  if (text == "Calm" || text == "Busy") {
    out = text == "Calm" ? Mood::Calm : Mood::Busy;
    // An empty string means success; anything else is the reason for the refusal.
    return {};
  }
  return "expected Calm or Busy, got '" + std::string(text) + "'";
}

class Feel : public engine::bt::Action {
 public:
  // Ties the XML attribute to the member, whose type decides how the text is parsed.
  void DeclarePorts(engine::bt::PortBinder& p) override { p.Input("mood", mood); }
  engine::bt::TaskStatus OnUpdate() override { return engine::bt::TaskStatus::Success; }
  engine::bt::Port<Mood> mood;
};

TEST(TreeLoaderTest, ValueTypesOfTheGameParseWithTheirOwnParser) {
  engine::bt::TaskFactory factory;
  ASSERT_TRUE(factory.Register<Feel>("Feel"));
  TreeLoadResult busy = TreeLoader::Parse(OneTree(R"(<Feel mood="Busy"/>)"), "t.xml", factory);
  ASSERT_TRUE(busy.ok()) << busy.error.ToString();
  // Readable without a tick, as the literal is converted while loading.
  EXPECT_EQ(busy.tree->Find<Feel>("Feel")->mood.get(), Mood::Busy);
  TreeLoadResult sleepy = TreeLoader::Parse(OneTree(R"(<Feel mood="Sleepy"/>)"), "t.xml", factory);
  ASSERT_FALSE(sleepy.ok());
  EXPECT_EQ(sleepy.error.attribute, "mood");
  // The parser's own wording arrives unchanged as the reason.
  EXPECT_EQ(sleepy.error.reason, "expected Calm or Busy, got 'Sleepy'");
}

}  // namespace moods
