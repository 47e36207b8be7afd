#pragma once

namespace engine {
class ComponentRegistry;
}

namespace engine::bt {

// Registers "BehaviorTree" with its fields: "tree" (asset path of the tree file, required),
// "startWhenEnabled" (default true), "restartWhenComplete" (default false) and "variables",
// initial blackboard values: [{"name": "Ceo", "transform": {"ref": "ceo"}}, {"name": "speed",
// "float": 2}], with one of "bool", "int", "float", "string", "vector3", "object", "transform"
// or "objects" (a list of object references) per entry. False when the name is taken.
bool RegisterBtComponents(ComponentRegistry& registry);

}  // namespace engine::bt
