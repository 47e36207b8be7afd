#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/bt/BlackboardEntry.h"
#include "engine/bt/TypeLabel.h"

namespace engine::bt {

// The shared variables of one tree, by name. Each entry has one type, set when it is created
// (by the first port bound to it at load, or the first Set); a read or write with another type
// is refused with an error. Objects are held as references that read null once the object is
// destroyed (T* is stored as ObjectRef<T>, std::vector<T*> as std::vector<ObjectRef<T>>).
// Reading or writing an existing entry allocates nothing (a list write copies the list).
//
//   tree.blackboard().Set<Transform*>("Ceo", ceoTransform);
//   Vector3 target;
//   if (tree.blackboard().Get("sharedTargetPosition", target)) ...
class Blackboard {
 public:
  Blackboard() = default;
  Blackboard(const Blackboard&) = delete;
  Blackboard& operator=(const Blackboard&) = delete;

  // The entry `name` holding T, created (without a value) when absent. Null, with the reason
  // in `why`, when the entry exists with another type.
  template <typename T>
  TypedEntry<StorageOf<T>>* Declare(std::string_view name, std::string* why = nullptr);

  BlackboardEntry* FindEntry(std::string_view name) const;
  bool Has(std::string_view name) const { return FindEntry(name) != nullptr; }
  std::vector<std::string> Names() const;

  // Writes the entry, creating it with T's type when absent. A pointer to a component may be
  // written to an entry of one of its bases or interfaces. False (logged) on a type mismatch.
  template <typename T>
  bool Set(std::string_view name, const T& value);
  bool Set(std::string_view name, const char* text) { return Set(name, std::string(text)); }

  // Reads the entry into `out`: objects come back as pointers, null when destroyed. False when
  // the entry is absent, has no value yet, or holds another type (logged).
  template <typename T>
  bool Get(std::string_view name, T& out) const;

 private:
  static void ReportMismatch(const BlackboardEntry& entry, const std::string& wanted);
  template <typename S>
  static std::string MismatchReason(const BlackboardEntry& entry) {
    return "blackboard entry '" + entry.name() + "' holds " + entry.typeLabel() + ", not " +
           TypeLabel<S>();
  }

  std::map<std::string, std::unique_ptr<BlackboardEntry>, std::less<>> m_entries;
};

template <typename T>
TypedEntry<StorageOf<T>>* Blackboard::Declare(std::string_view name, std::string* why) {
  using S = StorageOf<T>;
  if (BlackboardEntry* found = FindEntry(name)) {
    if (found->type() == std::type_index(typeid(S))) return static_cast<TypedEntry<S>*>(found);
    if (why) *why = MismatchReason<S>(*found);
    return nullptr;
  }
  auto entry = std::make_unique<TypedEntry<S>>(std::string(name));
  TypedEntry<S>* raw = entry.get();
  m_entries.emplace(std::string(name), std::move(entry));
  return raw;
}

template <typename T>
bool Blackboard::Set(std::string_view name, const T& value) {
  using S = StorageOf<T>;
  BlackboardEntry* found = FindEntry(name);
  if (found && found->type() != std::type_index(typeid(S))) {
    if constexpr (std::is_pointer_v<T>) {
      using U = std::remove_cv_t<std::remove_pointer_t<T>>;
      if constexpr (std::is_base_of_v<Component, U>) {
        if (found->AssignComponent(const_cast<U*>(value))) return true;
      } else if constexpr (std::is_polymorphic_v<U>) {
        Component* asComponent = value ? dynamic_cast<Component*>(const_cast<U*>(value)) : nullptr;
        if ((asComponent || !value) && found->AssignComponent(asComponent)) return true;
      }
    }
    ReportMismatch(*found, TypeLabel<S>());
    return false;
  }
  TypedEntry<S>* entry = Declare<T>(name);
  if constexpr (IsVector<S>::value && !std::is_same_v<S, T>) {
    // A list of pointers: kept as references.
    entry->value.assign(value.begin(), value.end());
  } else {
    entry->value = value;
  }
  entry->MarkSet();
  return true;
}

template <typename T>
bool Blackboard::Get(std::string_view name, T& out) const {
  using S = StorageOf<T>;
  const BlackboardEntry* found = FindEntry(name);
  if (!found || !found->HasValue()) return false;
  if (found->type() != std::type_index(typeid(S))) {
    ReportMismatch(*found, TypeLabel<S>());
    return false;
  }
  const S& stored = static_cast<const TypedEntry<S>*>(found)->value;
  if constexpr (IsObjectRef<S>::value) {
    out = stored.get();
  } else if constexpr (IsVector<S>::value && !std::is_same_v<S, T>) {
    out.clear();
    for (const auto& ref : stored) out.push_back(ref.get());
  } else {
    out = stored;
  }
  return true;
}

}  // namespace engine::bt
