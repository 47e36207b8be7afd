#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bt/TaskFactory.h"
#include "engine/bt/Tree.h"
#include "engine/bt/TreeLoadError.h"

namespace tinyxml2 {
class XMLElement;
}

namespace engine::bt {

class Node;

struct TreeLoadResult {
  std::unique_ptr<Tree> tree;
  TreeLoadError error;
  bool ok() const { return tree != nullptr; }
};

// Builds trees from files in the BehaviorTree.CPP v4 XML form, so they open in its editors:
//
//   <root BTCPP_format="4" main_tree_to_execute="Carry">
//     <BehaviorTree ID="Carry">
//       <Sequence>
//         <StaffActionFindItemMachine bInAdvArea="false"
//             sharedTargetPosition="{sharedTargetPosition}"/>
//         <MoveToTarget targetPos="{sharedTargetPosition}"/>
//         <Action ID="StaffActionGetNorItem" maxWaitTime="5"/>
//       </Sequence>
//     </BehaviorTree>
//   </root>
//
// Nodes are named by type, or by the generic forms <Action ID=..>, <Condition ID=..>,
// <Decorator ID=..> and <Control ID=..>; `name` is optional. <SubTree ID=".."> includes another
// tree of the file; its other attributes remap the included tree's keys to this tree's
// ("key="{parentKey}""), `_autoremap="true"` shares every key not remapped, and the rest are
// the included tree's own. <TreeNodesModel> (the editors' node list) is ignored. Anything else
// fails the load: unknown node types or attributes, missing required ports, bad values, a
// wrong number of children, a key used with two types.
class TreeLoader {
 public:
  static TreeLoadResult LoadFile(const std::filesystem::path& file,
                                 const TaskFactory& factory = TaskFactory::Default());
  // An asset path of the game ("Assets/Res/Bev/CarryStaff.xml"), resolved under the content
  // root; errors name the asset path.
  static TreeLoadResult LoadAsset(std::string_view assetPath,
                                  const TaskFactory& factory = TaskFactory::Default());
  static TreeLoadResult Parse(std::string_view xml, const std::string& sourceName,
                              const TaskFactory& factory = TaskFactory::Default());

  // The composites and decorators every tree may use.
  static bool IsBuiltIn(std::string_view typeName);

 private:
  struct Scope;

  TreeLoader(std::string sourceName, const TaskFactory& factory);
  TreeLoadResult Run(std::string_view xml);
  bool ReadRoot(const tinyxml2::XMLElement& root, const tinyxml2::XMLElement*& main);
  Node* Build(const tinyxml2::XMLElement& element, const std::string& parentPath,
              const Scope& scope);
  Node* BuildSubTree(const tinyxml2::XMLElement& element, const std::string& path,
                     const Scope& scope);
  bool BuildChildren(const tinyxml2::XMLElement& element, Node& node, const std::string& path,
                     const Scope& scope);
  Node* Adopt(std::unique_ptr<Node> node, const std::string& type,
              const tinyxml2::XMLElement& element);
  bool Fail(int line, std::string node, std::string attribute, std::string reason);

  std::string m_source;
  const TaskFactory& m_factory;
  std::unique_ptr<Tree> m_tree;
  TreeLoadError m_error;
  std::map<std::string, const tinyxml2::XMLElement*, std::less<>> m_trees;
  std::vector<std::string> m_subtreeStack;
  int m_subtreeCount = 0;
};

}  // namespace engine::bt
