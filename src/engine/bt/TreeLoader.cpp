/*
 * Turns XML text into a Tree in two passes. ReadRoot first checks the top element and indexes the
 * BehaviorTree elements by ID; Build then walks the main tree recursively, creating each node,
 * binding its ports, handing it to the Tree and attaching its children. A SubTree is expanded in
 * place, with a Scope that translates its keys to blackboard entries. Failures go to a single
 * error record and unwind as null or false, and a tree is handed out only when that record is
 * empty.
 */
#include "engine/bt/TreeLoader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>

#include "engine/bt/Composite.h"
#include "engine/bt/Decorator.h"
#include "engine/bt/Fallback.h"
#include "engine/bt/ForceFailure.h"
#include "engine/bt/ForceSuccess.h"
#include "engine/bt/Inverter.h"
#include "engine/bt/KeepRunningUntilFailure.h"
#include "engine/bt/Parallel.h"
#include "engine/bt/PortBinder.h"
#include "engine/bt/ReactiveFallback.h"
#include "engine/bt/ReactiveSequence.h"
#include "engine/bt/Repeat.h"
#include "engine/bt/RetryUntilSuccessful.h"
#include "engine/bt/Sequence.h"
#include "engine/bt/SubTree.h"
#include "engine/core/Paths.h"

namespace engine::bt {

// How the keys of one (sub)tree map onto the blackboard's entries.
struct TreeLoader::Scope {
  // Null for the main tree, whose keys are the entry names as written. Otherwise it points to a
  // scope in a calling frame, so a Scope is usable only while the build runs.
  const Scope* parent = nullptr;
  std::map<std::string, std::string, std::less<>> remap;
  bool autoremap = false;
  std::string prefix;  // names the included tree's own entries

  // Say Patrol is the first subtree, included with goal="{target}" from the main tree: "goal"
  // resolves to "target". An unmapped "speed" becomes "speed" with autoremap and "Patrol#1/speed"
  // without. An explicit remap wins over autoremap, and each parent in turn may remap the key
  // again.
  std::string Resolve(std::string_view key) const {
    if (!parent) return std::string(key);
    auto it = remap.find(key);
    if (it != remap.end()) return parent->Resolve(it->second);
    if (autoremap) return parent->Resolve(key);
    return prefix + std::string(key);
  }
};

namespace {

// Decides which generic element may name the type and how many children it takes.
enum class Kind { Task, Control, Decorator };

struct BuiltIn {
  const char* name;
  Kind kind;
  std::unique_ptr<Node> (*create)();
};

template <typename T>
std::unique_ptr<Node> Make() {
  return std::make_unique<T>();
}

// SubTree is not listed, because it needs the included tree and the scope, which a plain create
// function does not get. The kind must match the class: BuildChildren casts by it.
constexpr BuiltIn kBuiltIns[] = {
    {"Sequence", Kind::Control, &Make<Sequence>},
    {"Fallback", Kind::Control, &Make<Fallback>},
    {"Parallel", Kind::Control, &Make<Parallel>},
    {"ReactiveSequence", Kind::Control, &Make<ReactiveSequence>},
    {"ReactiveFallback", Kind::Control, &Make<ReactiveFallback>},
    {"Inverter", Kind::Decorator, &Make<Inverter>},
    {"Repeat", Kind::Decorator, &Make<Repeat>},
    {"RetryUntilSuccessful", Kind::Decorator, &Make<RetryUntilSuccessful>},
    {"KeepRunningUntilFailure", Kind::Decorator, &Make<KeepRunningUntilFailure>},
    {"ForceSuccess", Kind::Decorator, &Make<ForceSuccess>},
    {"ForceFailure", Kind::Decorator, &Make<ForceFailure>},
};

const BuiltIn* FindBuiltIn(std::string_view name) {
  for (const BuiltIn& b : kBuiltIns)
    if (name == b.name) return &b;
  return nullptr;
}

// The generic element forms and the kind of node each accepts.
bool GenericForm(std::string_view element, Kind& kind) {
  if (element == "Action" || element == "Condition") {
    kind = Kind::Task;
    return true;
  }
  if (element == "Control") {
    kind = Kind::Control;
    return true;
  }
  if (element == "Decorator") {
    kind = Kind::Decorator;
    return true;
  }
  return false;
}

const char* KindLabel(Kind kind) {
  switch (kind) {
    case Kind::Task:
      return "a task";
    case Kind::Control:
      return "a control node";
    case Kind::Decorator:
      return "a decorator";
  }
  return "?";
}

// Counts elements only, so XML comments and text between the children do not matter.
int ChildElementCount(const tinyxml2::XMLElement& element) {
  int n = 0;
  for (auto* c = element.FirstChildElement(); c; c = c->NextSiblingElement()) ++n;
  return n;
}

// One step of a node path: a Wait named "Pause" gives "Wait(Pause)", while a missing or empty
// name, or one equal to the type, gives "Wait".
std::string Segment(const std::string& type, const tinyxml2::XMLElement& element) {
  const char* name = element.Attribute("name");
  return name && *name && type != name ? type + "(" + name + ")" : type;
}

}  // namespace

bool TreeLoader::IsBuiltIn(std::string_view typeName) {
  return FindBuiltIn(typeName) != nullptr || typeName == "SubTree";
}

TreeLoader::TreeLoader(std::string sourceName, const TaskFactory& factory)
    : m_source(std::move(sourceName)), m_factory(factory) {}

TreeLoadResult TreeLoader::LoadFile(const std::filesystem::path& file, const TaskFactory& factory) {
  // Binary mode keeps the bytes as they are, without newline translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    TreeLoadResult result;
    result.error.file = file.string();
    result.error.reason = "cannot open the file";
    return result;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file.string(), factory);
}

TreeLoadResult TreeLoader::LoadAsset(std::string_view assetPath, const TaskFactory& factory) {
  const std::filesystem::path file = Paths::ResolveAsset(assetPath);
  TreeLoadResult result;
  if (file.empty()) {
    result.error.file = std::string(assetPath);
    result.error.reason = "not a path under the content root";
    return result;
  }
  result = LoadFile(file, factory);
  // The error and the tree's source carry the asset path the caller gave, in place of the resolved
  // file path set by LoadFile.
  if (!result.ok()) result.error.file = std::string(assetPath);
  if (result.ok()) result.tree->m_source = std::string(assetPath);
  return result;
}

TreeLoadResult TreeLoader::Parse(std::string_view xml, const std::string& sourceName,
                                 const TaskFactory& factory) {
  TreeLoader loader(sourceName, factory);
  return loader.Run(xml);
}

// Returns false in either case, so a bool method can record and leave in one statement. The first
// error stays, which keeps the innermost cause while the callers unwind.
bool TreeLoader::Fail(int line, std::string node, std::string attribute, std::string reason) {
  if (!m_error.empty()) return false;
  m_error.file = m_source;
  m_error.line = line;
  m_error.node = std::move(node);
  m_error.attribute = std::move(attribute);
  m_error.reason = std::move(reason);
  return false;
}

TreeLoadResult TreeLoader::Run(std::string_view xml) {
  TreeLoadResult result;
  // The tree index and Build hold pointers into this document, so it must outlive the whole build.
  tinyxml2::XMLDocument doc;
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    Fail(doc.ErrorLineNum(), "", "", std::string("malformed XML: ") + doc.ErrorStr());
    result.error = m_error;
    return result;
  }
  // Plain new, because Tree's constructor is private and std::make_unique is not its friend.
  m_tree.reset(new Tree());
  m_tree->m_source = m_source;
  const tinyxml2::XMLElement* main = nullptr;
  const tinyxml2::XMLElement* root = doc.RootElement();
  if (!root) {
    Fail(1, "", "", "the file holds no element");
  } else if (ReadRoot(*root, main)) {
    const std::string id = main->Attribute("ID");
    m_tree->m_id = id;
    // The main tree is on the stack from the start, so a subtree that includes it again is caught
    // as a cycle.
    m_subtreeStack.push_back(id);
    Scope top;
    const int roots = ChildElementCount(*main);
    if (roots != 1) {
      Fail(main->GetLineNum(), id, "",
           "a BehaviorTree holds exactly one root node, found " + std::to_string(roots));
    } else if (Node* node = Build(*main->FirstChildElement(), id, top)) {
      m_tree->m_root = node;
    }
  }
  // A partly built tree stays in m_tree and is not passed to the caller.
  if (!m_error.empty()) {
    result.error = m_error;
    return result;
  }
  result.tree = std::move(m_tree);
  return result;
}

// Sets `main` only when it returns true.
bool TreeLoader::ReadRoot(const tinyxml2::XMLElement& root, const tinyxml2::XMLElement*& main) {
  if (std::string_view(root.Name()) != "root")
    return Fail(root.GetLineNum(), "", "",
                std::string("the top element must be <root>, found <") + root.Name() + ">");
  const char* format = root.Attribute("BTCPP_format");
  if (!format) return Fail(root.GetLineNum(), "root", "BTCPP_format", "missing (expected \"4\")");
  if (std::string_view(format) != "4")
    return Fail(root.GetLineNum(), "root", "BTCPP_format",
                std::string("only format \"4\" is read, got \"") + format + "\"");
  for (const tinyxml2::XMLAttribute* a = root.FirstAttribute(); a; a = a->Next()) {
    const std::string_view name = a->Name();
    if (name != "BTCPP_format" && name != "main_tree_to_execute")
      return Fail(root.GetLineNum(), "root", std::string(name), "unknown attribute");
  }
  // Indexes the whole file before anything is built, so a SubTree may name a tree that stands
  // further down.
  for (auto* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string_view name = e->Name();
    if (name == "TreeNodesModel") continue;
    if (name != "BehaviorTree")
      return Fail(e->GetLineNum(), std::string(name), "",
                  "expected <BehaviorTree> or <TreeNodesModel>");
    const char* id = e->Attribute("ID");
    if (!id || !*id) return Fail(e->GetLineNum(), "BehaviorTree", "ID", "missing");
    // emplace does not replace an existing entry, so its result reveals a repeated ID.
    if (!m_trees.emplace(id, e).second)
      return Fail(e->GetLineNum(), id, "ID", "a second tree with this ID");
  }
  if (m_trees.empty()) return Fail(root.GetLineNum(), "root", "", "the file holds no BehaviorTree");
  const char* mainId = root.Attribute("main_tree_to_execute");
  if (mainId) {
    auto it = m_trees.find(std::string_view(mainId));
    if (it == m_trees.end())
      return Fail(root.GetLineNum(), "root", "main_tree_to_execute",
                  std::string("no BehaviorTree with ID \"") + mainId + "\"");
    main = it->second;
    return true;
  }
  // Only a file with a single tree can do without naming the main one.
  if (m_trees.size() != 1)
    return Fail(root.GetLineNum(), "root", "main_tree_to_execute",
                "missing: the file holds several trees");
  main = m_trees.begin()->second;
  return true;
}

// The Tree takes ownership here, and parents later link to the child by raw pointer. Nodes are
// appended in the order they are adopted, which Tree::Find and the OnAwake calls follow.
Node* TreeLoader::Adopt(std::unique_ptr<Node> node, const std::string& type,
                        const tinyxml2::XMLElement& element) {
  // The context lives inside the heap-allocated Tree, so this pointer stays valid when m_tree is
  // moved into the result.
  node->m_context = &m_tree->m_context;
  node->m_typeName = type;
  if (const char* name = element.Attribute("name")) node->m_name = name;
  Node* raw = node.get();
  if (auto* task = dynamic_cast<Task*>(raw)) m_tree->m_tasks.push_back(task);
  m_tree->m_nodes.push_back(std::move(node));
  return raw;
}

// Null means that an error has already been recorded; the callers just pass it up.
Node* TreeLoader::Build(const tinyxml2::XMLElement& element, const std::string& parentPath,
                        const Scope& scope) {
  const std::string elementName = element.Name();
  const int line = element.GetLineNum();
  Kind wanted = Kind::Task;
  const bool generic = GenericForm(elementName, wanted);
  std::string type = elementName;
  if (generic || elementName == "SubTree") {
    const char* id = element.Attribute("ID");
    if (!id || !*id) {
      Fail(line, parentPath + "/" + elementName, "ID", "missing");
      return nullptr;
    }
    // <Action ID="Wait"/> and <Wait/> thus both arrive at the type "Wait".
    type = id;
  }
  const std::string path = parentPath + "/" + Segment(type, element);
  if (elementName == "SubTree") return BuildSubTree(element, path, scope);

  std::unique_ptr<Node> node;
  Kind kind = Kind::Task;
  if (const BuiltIn* builtIn = FindBuiltIn(type)) {
    node = builtIn->create();
    kind = builtIn->kind;
  } else if (auto task = m_factory.Create(type)) {
    node = std::move(task);
  } else {
    Fail(line, path, generic ? "ID" : "", "unknown node type '" + type + "'");
    return nullptr;
  }
  // <Control ID="Inverter"> stops here, as Inverter is a decorator. The short form <Inverter>
  // states no kind, so there is nothing to compare.
  if (generic && kind != wanted) {
    Fail(line, path, "ID",
         "'" + type + "' is " + KindLabel(kind) + ", not " + KindLabel(wanted) + " (<" +
             elementName + ">)");
    return nullptr;
  }

  std::vector<PortBinder::Attribute> attributes;
  for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
    const std::string_view name = a->Name();
    // In a generic element the ID has served as the type. In the short form it goes to the ports
    // like any other attribute, and fails if none takes it.
    if ((generic && name == "ID") || name == "_description") continue;
    attributes.push_back({std::string(name), a->Value(), false});
  }
  // The resolver refers to `scope` without copying it, so the binder must not outlive this call.
  PortBinder ports(std::move(attributes), m_tree->m_blackboard,
                   [&scope](std::string_view key) { return scope.Resolve(key); });
  // Runs before Adopt sets the node's context, so a DeclarePorts override must not use the
  // context.
  node->DeclarePorts(ports);
  ports.CheckAllUsed();
  if (!ports.ok()) {
    Fail(line, path, ports.failedAttribute(), ports.reason());
    return nullptr;
  }

  // Adopted before its children are built, so a parent precedes them in the Tree's node list.
  Node* raw = Adopt(std::move(node), type, element);
  const int children = ChildElementCount(element);
  if (kind == Kind::Task && children != 0) {
    Fail(line, path, "", "a task has no children, found " + std::to_string(children));
    return nullptr;
  }
  if (kind == Kind::Decorator && children != 1) {
    Fail(line, path, "", "a decorator takes exactly one child, found " + std::to_string(children));
    return nullptr;
  }
  if (kind == Kind::Control && children == 0) {
    Fail(line, path, "", "a control node needs at least one child");
    return nullptr;
  }
  if (kind != Kind::Task && !BuildChildren(element, *raw, path, scope)) return nullptr;
  // Prepare runs once the children are attached. Its reason is blamed on success_count if it
  // starts with "success" and on failure_count otherwise, so the wording of those messages
  // matters.
  if (auto* parallel = dynamic_cast<Parallel*>(raw)) {
    std::string why = parallel->Prepare();
    if (!why.empty()) {
      Fail(line, path, why.rfind("success", 0) == 0 ? "success_count" : "failure_count", why);
      return nullptr;
    }
  }
  return raw;
}

bool TreeLoader::BuildChildren(const tinyxml2::XMLElement& element, Node& node,
                               const std::string& path, const Scope& scope) {
  for (auto* c = element.FirstChildElement(); c; c = c->NextSiblingElement()) {
    Node* child = Build(*c, path, scope);
    if (!child) return false;
    // Only control nodes and decorators get here. A node that is not a Composite is cast to
    // Decorator unchecked, so a new built-in of either kind must derive from the matching base.
    // Build has checked that a decorator has one child, so SetChild runs once.
    if (auto* composite = dynamic_cast<Composite*>(&node))
      composite->AddChild(child);
    else
      static_cast<Decorator&>(node).SetChild(child);
  }
  return true;
}

// Each use of a tree builds its own set of nodes; nothing is shared between two includes of the
// same ID.
Node* TreeLoader::BuildSubTree(const tinyxml2::XMLElement& element, const std::string& path,
                               const Scope& scope) {
  const int line = element.GetLineNum();
  // Build has already refused a missing or empty ID, so this is not null.
  const std::string id = element.Attribute("ID");
  auto it = m_trees.find(id);
  if (it == m_trees.end()) {
    Fail(line, path, "ID", "no BehaviorTree with ID \"" + id + "\" in the file");
    return nullptr;
  }
  // The stack holds just the trees being expanded now. Two siblings may include the same tree, but
  // A including B including A is refused, as it would recurse without end.
  if (std::find(m_subtreeStack.begin(), m_subtreeStack.end(), id) != m_subtreeStack.end()) {
    Fail(line, path, "ID", "tree \"" + id + "\" includes itself");
    return nullptr;
  }
  if (ChildElementCount(element) != 0) {
    Fail(line, path, "", "a SubTree has no children of its own");
    return nullptr;
  }
  Scope inner;
  inner.parent = &scope;
  // The counter runs over the whole load, so two uses of Patrol get prefixes such as "Patrol#1/"
  // and "Patrol#2/" and keep their private entries apart.
  inner.prefix = id + "#" + std::to_string(++m_subtreeCount) + "/";
  for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
    const std::string_view name = a->Name();
    const std::string_view value = a->Value();
    if (name == "ID" || name == "name" || name == "_description") continue;
    if (name == "_autoremap") {
      bool on = false;
      std::string why = literal::Parse(value, on);
      if (!why.empty()) {
        Fail(line, path, "_autoremap", why);
        return nullptr;
      }
      inner.autoremap = on;
      continue;
    }
    // The length is tested first, because front() and back() are undefined on an empty value.
    if (value.size() < 2 || value.front() != '{' || value.back() != '}') {
      Fail(line, path, std::string(name),
           "a SubTree port is remapped with {key}, got '" + std::string(value) + "'");
      return nullptr;
    }
    std::string_view key = value.substr(1, value.size() - 2);
    // goal="{target}" maps the inner key "goal" to the outer "target"; goal="{=}" maps it to the
    // outer "goal".
    inner.remap.emplace(std::string(name), std::string(key == "=" ? name : key));
  }

  auto node = std::make_unique<SubTree>();
  Node* raw = Adopt(std::move(node), "SubTree", element);
  const tinyxml2::XMLElement& included = *it->second;
  const int roots = ChildElementCount(included);
  if (roots != 1) {
    // Reported at the included tree's own line and ID, since the fault lies there and not in the
    // SubTree element.
    Fail(included.GetLineNum(), id, "",
         "a BehaviorTree holds exactly one root node, found " + std::to_string(roots));
    return nullptr;
  }
  m_subtreeStack.push_back(id);
  // The path carries on from the SubTree, so an error inside shows where the tree was included.
  // Keys are resolved while ports bind, so `inner` is no longer needed after this call.
  Node* child = Build(*included.FirstChildElement(), path, inner);
  // Popped even when the build failed, and needed so that a later sibling can include the same
  // tree.
  m_subtreeStack.pop_back();
  if (!child) return nullptr;
  static_cast<SubTree*>(raw)->SetChild(child);
  return raw;
}

}  // namespace engine::bt
