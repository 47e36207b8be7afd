#pragma once

#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "engine/bt/TypeLabel.h"
#include "engine/scene/Component.h"

namespace engine::bt {

// One named, typed shared variable of a blackboard. Its type is fixed when it is created;
// ports bound to it read and write its value in place.
class BlackboardEntry {
 public:
  virtual ~BlackboardEntry() = default;
  BlackboardEntry(const BlackboardEntry&) = delete;
  BlackboardEntry& operator=(const BlackboardEntry&) = delete;

  const std::string& name() const { return m_name; }
  std::type_index type() const { return m_type; }
  const std::string& typeLabel() const { return m_typeLabel; }
  // Whether the entry has been given a value (by a write or an initial value).
  bool HasValue() const { return m_hasValue; }
  void MarkSet() { m_hasValue = true; }

  // For an entry holding an object reference: points it at `component` when that is of the
  // entry's type (null clears it). False, and no change, otherwise.
  virtual bool AssignComponent(Component* /*component*/) { return false; }

 protected:
  BlackboardEntry(std::string name, std::type_index type, std::string typeLabel)
      : m_name(std::move(name)), m_type(type), m_typeLabel(std::move(typeLabel)) {}

 private:
  std::string m_name;
  std::type_index m_type;
  std::string m_typeLabel;
  bool m_hasValue = false;
};

template <typename S>
class TypedEntry final : public BlackboardEntry {
 public:
  explicit TypedEntry(std::string name)
      : BlackboardEntry(std::move(name), std::type_index(typeid(S)), TypeLabel<S>()) {}

  bool AssignComponent(Component* component) override {
    if constexpr (IsObjectRef<S>::value) {
      using U = typename IsObjectRef<S>::Target;
      if constexpr (std::is_polymorphic_v<U>) {
        if (!component) {
          value = nullptr;
          MarkSet();
          return true;
        }
        if (U* target = dynamic_cast<U*>(component)) {
          value = target;
          MarkSet();
          return true;
        }
      }
    }
    (void)component;
    return false;
  }

  S value{};
};

}  // namespace engine::bt
