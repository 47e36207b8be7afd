#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"

namespace engine {

class ObjectBuilder;

// What a reference id named in a file: an object, or one of its components.
struct ReferenceTarget {
  GameObject* object = nullptr;
  Component* component = nullptr;  // null when the id names the object itself
};

// JSON -> value converters used by FieldReader. Each returns an empty string on success,
// otherwise the reason ("expected a number, got string").
//   bool: true/false          integers, enums: JSON integers (range-checked)
//   float, double: numbers    std::string: strings
//   Vector2/3/4: [x, y(, z(, w))]       Quaternion: [ex, ey, ez] Euler degrees (Transform's order)
//   Color: [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa"
//   std::vector<T>, std::array<T, N>: arrays of the above
namespace fieldjson {
std::string FromJson(const nlohmann::json& j, bool& out);
std::string FromJson(const nlohmann::json& j, float& out);
std::string FromJson(const nlohmann::json& j, double& out);
std::string FromJson(const nlohmann::json& j, std::string& out);
std::string FromJson(const nlohmann::json& j, Vector2& out);
std::string FromJson(const nlohmann::json& j, Vector3& out);
std::string FromJson(const nlohmann::json& j, Vector4& out);
std::string FromJson(const nlohmann::json& j, Quaternion& out);
std::string FromJson(const nlohmann::json& j, Color& out);
template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) std::string
    FromJson(const nlohmann::json& j, T& out);
template <typename T>
requires std::is_enum_v<T> std::string FromJson(const nlohmann::json& j, T& out);
template <typename T>
std::string FromJson(const nlohmann::json& j, std::vector<T>& out);
template <typename T, size_t N>
std::string FromJson(const nlohmann::json& j, std::array<T, N>& out);

std::string Got(const nlohmann::json& j);  // ", got <type>"

template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) std::string
    FromJson(const nlohmann::json& j, T& out) {
  if (!j.is_number_integer()) return "expected an integer" + Got(j);
  using Limits = std::numeric_limits<T>;
  if (j.is_number_unsigned()) {
    const uint64_t v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(Limits::max())) return "integer out of range";
    out = static_cast<T>(v);
    return {};
  }
  const int64_t v = j.get<int64_t>();
  if constexpr (std::is_unsigned_v<T>) {
    if (v < 0) return "expected a non-negative integer";
    if (static_cast<uint64_t>(v) > static_cast<uint64_t>(Limits::max()))
      return "integer out of range";
  } else {
    if (v < static_cast<int64_t>(Limits::min()) || v > static_cast<int64_t>(Limits::max()))
      return "integer out of range";
  }
  out = static_cast<T>(v);
  return {};
}

template <typename T>
requires std::is_enum_v<T> std::string FromJson(const nlohmann::json& j, T& out) {
  std::underlying_type_t<T> raw{};
  std::string why = FromJson(j, raw);
  if (why.empty()) out = static_cast<T>(raw);
  return why;
}

template <typename T>
std::string FromJson(const nlohmann::json& j, std::vector<T>& out) {
  if (!j.is_array()) return "expected an array" + Got(j);
  std::vector<T> values(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    std::string why = FromJson(j[i], values[i]);
    if (!why.empty()) return "[" + std::to_string(i) + "]: " + why;
  }
  out = std::move(values);
  return {};
}

template <typename T, size_t N>
std::string FromJson(const nlohmann::json& j, std::array<T, N>& out) {
  if (!j.is_array() || j.size() != N)
    return "expected an array of " + std::to_string(N) + " elements" + Got(j);
  std::array<T, N> values{};
  for (size_t i = 0; i < N; ++i) {
    std::string why = FromJson(j[i], values[i]);
    if (!why.empty()) return "[" + std::to_string(i) + "]: " + why;
  }
  out = values;
  return {};
}
}  // namespace fieldjson

namespace detail {
std::string TypeLabel(const ObjectBuilder& builder, std::type_index type);

template <typename T>
std::string AssignReference(const ReferenceTarget& target, T*& out, const ObjectBuilder& builder) {
  if constexpr (std::is_same_v<T, GameObject>) {
    out = target.object;
    return {};
  } else if constexpr (std::is_same_v<T, Transform>) {
    out = target.object->transform();
    return {};
  } else {
    static_assert(std::is_base_of_v<Component, T>,
                  "references name a GameObject, a Transform or a component type");
    if (target.component) {
      out = dynamic_cast<T*>(target.component);
      if (out) return {};
      const Component& named = *target.component;
      return "names a " + TypeLabel(builder, typeid(named)) + ", not a " +
             TypeLabel(builder, typeid(T));
    }
    out = target.object->template GetComponent<T>();
    if (out) return {};
    return "names object '" + target.object->name() + "', which has no " +
           TypeLabel(builder, typeid(T));
  }
}

template <typename Slot>
struct RefSlot;
template <typename T>
struct RefSlot<T*> {
  using Target = T;
};
template <typename T>
struct RefSlot<ObjectRef<T>> {
  using Target = T;
};

template <typename T>
std::string AssignReferenceTo(const ReferenceTarget& target, T*& out,
                              const ObjectBuilder& builder) {
  return AssignReference<T>(target, out, builder);
}
template <typename T>
std::string AssignReferenceTo(const ReferenceTarget& target, ObjectRef<T>& out,
                              const ObjectBuilder& builder) {
  T* raw = nullptr;
  std::string why = AssignReference<T>(target, raw, builder);
  out = raw;
  return why;
}
}  // namespace detail

// Reads one component's fields from its JSON object. Handed to a component type's field
// reader by the loader:
//
//   [](Mover& c, FieldReader& r) {
//     r.Read("speed", c.speed);                  // required
//     r.ReadOptional("loop", c.loop);            // keeps the default when absent
//     r.Ref("target", c.target);                 // {"ref": "<id>"} or null
//     r.RefOptional("leader", c.leader);         // may be absent
//     r.ReadList("stops", c.stops, [](FieldReader& e, Stop& s) { e.Read("at", s.at); });
//   }
//
// The first fault (missing field, wrong type, bad reference) is recorded with the file, the
// object path and the field, and every later call returns false; the load then fails as a
// whole. A field of the JSON object that the reader never asked for is an error too
// ("unknown field"), which catches misspelt names. References are resolved after the whole
// file is built: the pointer fields are set before Awake.
class FieldReader {
 public:
  FieldReader(const nlohmann::json& object, ObjectBuilder& builder, std::string objectPath,
              std::string fieldPrefix);
  FieldReader(const FieldReader&) = delete;
  FieldReader& operator=(const FieldReader&) = delete;

  bool Has(std::string_view name) const;
  template <typename T>
  bool Read(std::string_view name, T& out) {
    return ReadValue(name, out, true);
  }
  template <typename T>
  bool ReadOptional(std::string_view name, T& out) {
    return ReadValue(name, out, false);
  }
  // T is GameObject, Transform or a component type. An object id given for a component type
  // means that object's first component of the type.
  template <typename T>
  bool Ref(std::string_view name, T*& out) {
    return RefValue(name, out, true);
  }
  template <typename T>
  bool Ref(std::string_view name, std::vector<T*>& out) {
    return RefList(name, out, true);
  }
  template <typename T>
  bool Ref(std::string_view name, ObjectRef<T>& out) {
    return RefValue(name, out, true);
  }
  template <typename T>
  bool Ref(std::string_view name, std::vector<ObjectRef<T>>& out) {
    return RefList(name, out, true);
  }
  // Absent means null / empty.
  template <typename T>
  bool RefOptional(std::string_view name, T*& out) {
    return RefValue(name, out, false);
  }
  template <typename T>
  bool RefOptional(std::string_view name, std::vector<T*>& out) {
    return RefList(name, out, false);
  }
  template <typename T>
  bool RefOptional(std::string_view name, ObjectRef<T>& out) {
    return RefValue(name, out, false);
  }
  template <typename T>
  bool RefOptional(std::string_view name, std::vector<ObjectRef<T>>& out) {
    return RefList(name, out, false);
  }
  // An array of JSON objects, each read by readElement(FieldReader&, T&).
  template <typename T, typename Fn>
  bool ReadList(std::string_view name, std::vector<T>& out, Fn&& readElement);
  // One nested JSON object, read by readFields(FieldReader&, T&).
  template <typename T, typename Fn>
  bool ReadObject(std::string_view name, T& out, Fn&& readFields);

  // Records a fault of the component's own (a value out of range, a duplicate key) for `name`.
  bool Fail(std::string_view name, std::string reason);
  bool ok() const;
  const std::string& objectPath() const { return m_objectPath; }

  // Loader side: fails on the first field that was never read, other than `ignored`.
  bool CheckAllRead(std::initializer_list<std::string_view> ignored);

 private:
  using Assign = std::function<std::string(const ReferenceTarget&)>;

  template <typename T>
  bool ReadValue(std::string_view name, T& out, bool required);
  // Slot is T* or ObjectRef<T>.
  template <typename Slot>
  bool RefValue(std::string_view name, Slot& out, bool required);
  template <typename Slot>
  bool RefList(std::string_view name, std::vector<Slot>& out, bool required);
  // The field's value (marked as read), or null when absent (an error when required).
  const nlohmann::json* Take(std::string_view name, bool required);
  bool FailField(const std::string& field, std::string reason);
  std::string FieldPath(std::string_view name) const { return m_prefix + std::string(name); }
  // Parses {"ref": id} / null; queues the assignment for ids.
  bool QueueRef(const std::string& field, const nlohmann::json& value, Assign assign);
  template <typename T, typename Fn>
  bool ReadNested(const nlohmann::json& value, const std::string& field, T& out, Fn& fn);

  const nlohmann::json& m_object;
  ObjectBuilder& m_builder;
  std::string m_objectPath;
  std::string m_prefix;
  std::vector<std::string> m_read;
};

template <typename T>
bool FieldReader::ReadValue(std::string_view name, T& out, bool required) {
  const nlohmann::json* value = Take(name, required);
  if (!value) return !required && ok();
  std::string why = fieldjson::FromJson(*value, out);
  if (!why.empty()) return FailField(FieldPath(name), std::move(why));
  return true;
}

template <typename Slot>
bool FieldReader::RefValue(std::string_view name, Slot& out, bool required) {
  using T = typename detail::RefSlot<Slot>::Target;
  out = nullptr;
  const nlohmann::json* value = Take(name, required);
  if (!value) return !required && ok();
  const ObjectBuilder* builder = &m_builder;
  return QueueRef(FieldPath(name), *value, [&out, builder](const ReferenceTarget& t) {
    return detail::AssignReferenceTo<T>(t, out, *builder);
  });
}

template <typename Slot>
bool FieldReader::RefList(std::string_view name, std::vector<Slot>& out, bool required) {
  using T = typename detail::RefSlot<Slot>::Target;
  out.clear();
  const nlohmann::json* value = Take(name, required);
  if (!value) return !required && ok();
  const std::string field = FieldPath(name);
  if (!value->is_array())
    return FailField(field, "expected an array of references" + fieldjson::Got(*value));
  // Sized once, before any slot address is handed out.
  out.assign(value->size(), nullptr);
  const ObjectBuilder* builder = &m_builder;
  for (size_t i = 0; i < value->size(); ++i) {
    Slot* slot = &out[i];
    if (!QueueRef(field + "[" + std::to_string(i) + "]", (*value)[i],
                  [slot, builder](const ReferenceTarget& t) {
                    return detail::AssignReferenceTo<T>(t, *slot, *builder);
                  }))
      return false;
  }
  return true;
}

template <typename T, typename Fn>
bool FieldReader::ReadNested(const nlohmann::json& value, const std::string& field, T& out,
                             Fn& fn) {
  if (!value.is_object()) return FailField(field, "expected an object" + fieldjson::Got(value));
  FieldReader nested(value, m_builder, m_objectPath, field + ".");
  fn(nested, out);
  return nested.CheckAllRead({}) && ok();
}

template <typename T, typename Fn>
bool FieldReader::ReadList(std::string_view name, std::vector<T>& out, Fn&& readElement) {
  out.clear();
  const nlohmann::json* value = Take(name, true);
  if (!value) return false;
  const std::string field = FieldPath(name);
  if (!value->is_array())
    return FailField(field, "expected an array of objects" + fieldjson::Got(*value));
  // Sized once, so that references inside the elements keep their addresses.
  out.resize(value->size());
  for (size_t i = 0; i < value->size(); ++i)
    if (!ReadNested((*value)[i], field + "[" + std::to_string(i) + "]", out[i], readElement))
      return false;
  return true;
}

template <typename T, typename Fn>
bool FieldReader::ReadObject(std::string_view name, T& out, Fn&& readFields) {
  const nlohmann::json* value = Take(name, true);
  if (!value) return false;
  return ReadNested(*value, FieldPath(name), out, readFields);
}

}  // namespace engine
