#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace engine::bt {

template <typename S>
struct IsObjectRef : std::false_type {};
template <typename U>
struct IsObjectRef<ObjectRef<U>> : std::true_type {
  using Target = U;
};

template <typename S>
struct IsVector : std::false_type {};
template <typename E, typename A>
struct IsVector<std::vector<E, A>> : std::true_type {
  using Element = E;
};

// How a value of type T is kept on the blackboard: pointers to objects as references that read
// null once the object is destroyed, lists of them likewise; everything else as itself.
template <typename T>
struct Storage {
  using type = T;
};
template <typename U>
struct Storage<U*> {
  using type = ObjectRef<U>;
};
template <typename U>
struct Storage<std::vector<U*>> {
  using type = std::vector<ObjectRef<U>>;
};
template <typename T>
using StorageOf = typename Storage<T>::type;

// The class name without its namespaces ("Transform").
std::string ShortTypeName(const std::type_info& type);

// A readable name of a stored type for messages: "float", "Vector3", "Transform",
// "list of GameObject".
template <typename S>
std::string TypeLabel() {
  if constexpr (std::is_same_v<S, bool>)
    return "bool";
  else if constexpr (std::is_same_v<S, int>)
    return "int";
  else if constexpr (std::is_same_v<S, float>)
    return "float";
  else if constexpr (std::is_same_v<S, double>)
    return "double";
  else if constexpr (std::is_same_v<S, std::string>)
    return "string";
  else if constexpr (std::is_same_v<S, Vector2>)
    return "Vector2";
  else if constexpr (std::is_same_v<S, Vector3>)
    return "Vector3";
  else if constexpr (std::is_same_v<S, Vector4>)
    return "Vector4";
  else if constexpr (IsObjectRef<S>::value)
    return ShortTypeName(typeid(typename IsObjectRef<S>::Target));
  else if constexpr (IsVector<S>::value)
    return "list of " + TypeLabel<typename IsVector<S>::Element>();
  else
    return ShortTypeName(typeid(S));
}

}  // namespace engine::bt
