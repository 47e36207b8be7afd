#pragma once

#include <string>

#include "engine/bt/BlackboardEntry.h"
#include "engine/bt/TypeLabel.h"

namespace engine::bt {

class PortBinder;

// A task's field that a tree file sets: a literal value of the attribute, or a blackboard entry
// named as {key}, read and written in place (no lookup, no allocation). Objects (T*) read as
// null once destroyed.
//
//   class MoveToTarget : public Action {
//     Port<Vector3> targetPos;
//     Port<float> speed{3.5f};                       // default when the attribute is absent
//     void DeclarePorts(PortBinder& p) override {
//       p.RequiredInput("targetPos", targetPos);
//       p.Input("speed", speed);
//     }
//   };
template <typename T>
class Port {
 public:
  using Stored = StorageOf<T>;

  Port() = default;
  Port(const Stored& initial) : m_literal(initial) {}

  // The value: T for values, T* for objects (null when unset or destroyed), a list of
  // references for lists of objects.
  decltype(auto) get() const {
    const Stored& s = m_entry ? m_entry->value : m_literal;
    if constexpr (IsObjectRef<Stored>::value)
      return s.get();
    else
      return (s);
  }
  // Writes the entry (or, for a literal port, the node's own value).
  void set(const Stored& value) {
    if (m_entry) {
      m_entry->value = value;
      m_entry->MarkSet();
    } else {
      m_literal = value;
    }
  }

  // The blackboard entry it is bound to, or null for a literal.
  const BlackboardEntry* entry() const { return m_entry; }
  // Bound to an entry that has been given a value, or a literal.
  bool HasValue() const { return !m_entry || m_entry->HasValue(); }

 private:
  friend class PortBinder;

  Stored m_literal{};
  TypedEntry<Stored>* m_entry = nullptr;
};

}  // namespace engine::bt
