/*
 * Turns a prefab's descriptions into object trees in two passes. Build first creates the roots
 * recursively through BuildObject, which records ids in m_ids while the field readers queue
 * references. Only then does ResolveReferences look the ids up, so a reference may name an object
 * built later. Faults reach m_error through Fail, and a failed build discards all its roots.
 */
#include "engine/scene/ObjectBuilder.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/scene/Prefab.h"

namespace engine {

ObjectBuilder::ObjectBuilder(const Prefab& prefab) : m_prefab(prefab) {}

// Whatever was built and not taken dies here, without lifecycle calls (nothing was awoken).
ObjectBuilder::~ObjectBuilder() = default;

bool ObjectBuilder::Build() {
  m_roots.clear();
  m_ids.clear();
  // Queued assigns hold addresses of fields in the previous build's components, so they are
  // dropped along with it.
  m_references.clear();
  m_error = LoadError{};
  for (const PrefabObject& desc : m_prefab.roots()) {
    std::unique_ptr<GameObject> root = BuildObject(desc, desc.name, true);
    if (!root) break;
    m_roots.push_back(std::move(root));
  }
  if (!failed()) ResolveReferences();
  if (failed()) {
    m_roots.clear();
    return false;
  }
  return true;
}

std::unique_ptr<GameObject> ObjectBuilder::BuildObject(const PrefabObject& desc,
                                                       const std::string& path, bool parentActive) {
  std::unique_ptr<GameObject> object(new GameObject(nullptr, desc.name));
  object->m_activeSelf = desc.active;
  // Set directly, since SetActive would start a propagation. An active child of an inactive root
  // gets true && false, which is false.
  object->m_activeInHierarchy = desc.active && parentActive;
  object->m_layer = desc.layer;
  Transform* t = object->transform();
  t->SetLocalPosition(desc.position);
  t->SetLocalEulerAngles(desc.eulerAngles);
  t->SetLocalScale(desc.scale);
  if (!desc.id.empty()) m_ids[desc.id] = ReferenceTarget{object.get(), nullptr};

  for (const PrefabComponent& pc : desc.components) {
    std::unique_ptr<Component> component = pc.type->create();
    FieldReader reader(pc.fields, *this, path, pc.type->name + ".");
    if (pc.type->read) pc.type->read(*component, reader);
    // Runs even when the type has no read function, so any field besides type and id then fails
    // the build.
    if (!reader.CheckAllRead({"type", "id"})) return nullptr;
    Component* raw = object->AttachComponent(std::move(component), pc.type->phases);
    if (!pc.id.empty()) m_ids[pc.id] = ReferenceTarget{object.get(), raw};
  }

  for (const PrefabObject& childDesc : desc.children) {
    std::unique_ptr<GameObject> child =
        BuildObject(childDesc, path + "/" + childDesc.name, object->m_activeInHierarchy);
    if (!child) return nullptr;
    object->AppendChild(std::move(child));
  }
  return object;
}

bool ObjectBuilder::ResolveReferences() {
  for (const PendingReference& ref : m_references) {
    auto it = m_ids.find(ref.id);
    if (it == m_ids.end())
      return Fail(ref.objectPath, ref.field,
                  "dangling reference: no object or component has the id '" + ref.id + "'");
    // Writes the pointer through a field address captured at read time. It still holds because
    // components stay put on the heap while the unique_ptrs owning them move.
    std::string why = ref.assign(it->second);
    if (!why.empty()) return Fail(ref.objectPath, ref.field, "reference '" + ref.id + "' " + why);
  }
  return true;
}

bool ObjectBuilder::Fail(const std::string& objectPath, const std::string& field,
                         std::string reason) {
  // failed() looks only at the reason, so a fault needs a non-empty one to count.
  if (failed()) return false;
  m_error.file = m_prefab.source();
  m_error.objectPath = objectPath;
  m_error.field = field;
  m_error.reason = std::move(reason);
  return false;
}

void ObjectBuilder::QueueReference(std::string id, std::string objectPath, std::string field,
                                   std::function<std::string(const ReferenceTarget&)> assign) {
  m_references.push_back(
      PendingReference{std::move(id), std::move(objectPath), std::move(field), std::move(assign)});
}

std::string ObjectBuilder::TypeLabel(std::type_index type) const {
  if (type == typeid(GameObject)) return "GameObject";
  if (type == typeid(Transform)) return "Transform";
  if (const ComponentType* registered = m_prefab.registry().Find(type)) return registered->name;
  int status = 0;
  // The demangler allocates its result with malloc, so the text is copied into name before the
  // free. On failure the mangled name is used.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  return name;
}

}  // namespace engine
