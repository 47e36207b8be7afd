// GameObject, Component, Transform and RectTransform for scripts.
#include <stdexcept>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/script/EngineLuaBindingsParts.h"
#include "engine/script/LuaClass.h"
#include "engine/ui/RectTransform.h"

namespace engine::luabind {

namespace {

// GameObject:GetComponent("Name"): nil when the object has none; an unknown class name is an
// error (a typo would otherwise read as "no such component").
LuaObject FindComponent(LuaBinding& binding, GameObject& object, std::string_view className) {
  const LuaClassInfo* cls = binding.FindClassByName(className);
  // A registered class without findOn is refused like an unknown name, since there is nothing to
  // search the object with.
  if (cls == nullptr || !cls->findOn)
    throw std::invalid_argument("no component class '" + std::string(className) + "'");
  return cls->findOn(&object);
}

GameObject* FindChild(GameObject& object, std::string_view path) {
  // The walk compares names only, so inactive children are found as well. A path such as
  // "Panel/Title" goes down one level per part, and a missing part ends in null.
  Transform* found = object.transform()->Find(path);
  return found ? found->gameObject() : nullptr;
}

}  // namespace

void RegisterScene(LuaBinding& binding) {
  LuaBinding* b = &binding;
  // Find goes through the helper above so that a script gets a GameObject back, where the Find of
  // Transform yields a Transform. The name setter builds a std::string because its argument is
  // only a view.
  LuaClass<GameObject>(binding, "GameObject")
      .Property("name", &GameObject::name,
                [](GameObject& o, std::string_view name) { o.SetName(std::string(name)); })
      .ReadOnly("activeSelf", &GameObject::activeSelf)
      .ReadOnly("activeInHierarchy", &GameObject::activeInHierarchy)
      .Method("SetActive", &GameObject::SetActive)
      .ReadOnly("transform", [](GameObject& o) { return o.transform(); })
      .ReadOnly("parent", &GameObject::parent)
      .ReadOnly("childCount", &GameObject::childCount)
      .Property("layer", &GameObject::layer, &GameObject::SetLayer)
      .ReadOnly("instanceId", &GameObject::instanceId)
      .Method("GetChild", &GameObject::GetChild)
      .Method("Find", &FindChild)
      .Method("GetComponent", [b](GameObject& o, std::string_view className) {
        // The name is looked up when the script calls, not at registration, so classes added
        // later, such as RectTransform below, can be found too.
        return FindComponent(*b, o, className);
      });

  LuaClass<Component>(binding, "Component")
      .AsComponent()
      .ReadOnly("gameObject", &Component::gameObject)
      .ReadOnly("transform", &Component::transform)
      .Property("enabled", &Component::enabled, &Component::SetEnabled)
      .ReadOnly("isActiveAndEnabled", &Component::isActiveAndEnabled)
      .Method("GetComponent", [b](Component& c, std::string_view className) {
        // The search runs on the owning object, so a component can reach its siblings.
        // gameObject() is dereferenced unchecked and must not be null here.
        return FindComponent(*b, *c.gameObject(), className);
      });

  // Registered without Component as base, because the C++ class derives from Trackable; scripts
  // get from a transform to components through gameObject. Transform::position returns by value,
  // so a script moves an object by assigning a whole vector, which runs SetPosition and marks the
  // subtree dirty.
  LuaClass<Transform>(binding, "Transform")
      .ReadOnly("name", &Transform::name)
      .ReadOnly("gameObject", &Transform::gameObject)
      .Property("position", &Transform::position, &Transform::SetPosition)
      .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
      .Property("rotation", &Transform::rotation, &Transform::SetRotation)
      .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
      .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
      .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
      .ReadOnly("lossyScale", &Transform::lossyScale)
      .ReadOnly("forward", &Transform::forward)
      .ReadOnly("right", &Transform::right)
      .ReadOnly("up", &Transform::up)
      .ReadOnly("parent", &Transform::parent)
      .ReadOnly("root", &Transform::root)
      .ReadOnly("childCount", &Transform::childCount)
      .Method("GetChild", &Transform::GetChild)
      .Method("Find", &Transform::Find)
      .Method("SetParent",
              [](Transform& t, Transform* parent, std::optional<bool> worldPositionStays) {
                // A member function pointer does not carry C++ default arguments, so the default
                // true is repeated here and has to match the one in Transform.h. Translate, Rotate
                // and LookAt below are wrapped in lambdas that leave out the last argument:
                // scripts get Space::Self and a worldUp of +Y.
                t.SetParent(parent, worldPositionStays.value_or(true));
              })
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Method("Translate", [](Transform& t, Vector3 v) { t.Translate(v); })
      .Method("Rotate", [](Transform& t, Vector3 degrees) { t.Rotate(degrees); })
      .Method("LookAt", [](Transform& t, Vector3 target) { t.LookAt(target); })
      .Method("TransformPoint", &Transform::TransformPoint)
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint);

  // Has to come after Component, which it names as its base. rectSize hands out only the size part
  // of rect() and has no setter, unlike the anchor and pivot values.
  LuaClass<RectTransform>(binding, "RectTransform")
      .Base<Component>()
      .AsComponent()
      .Property("anchoredPosition", &RectTransform::anchoredPosition)
      .Property("sizeDelta", &RectTransform::sizeDelta)
      .Property("anchorMin", &RectTransform::anchorMin)
      .Property("anchorMax", &RectTransform::anchorMax)
      .Property("pivot", &RectTransform::pivot)
      .ReadOnly("rectSize", [](RectTransform& r) { return r.rect().size; });
}

}  // namespace engine::luabind
