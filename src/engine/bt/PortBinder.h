#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/bt/Blackboard.h"
#include "engine/bt/LiteralParser.h"
#include "engine/bt/Port.h"

namespace engine::bt {

// Hands a node the attributes of its XML element while it declares its ports (see Port.h).
// An attribute is either a literal, parsed to the port's type, or "{key}" for a blackboard
// entry ("{=}" is the entry named like the port). The first fault (missing required port, bad
// value, type clash on an entry) is recorded with the attribute's name and the rest are
// ignored; the loader then fails the whole tree. Attributes no port asked for are faults too.
class PortBinder {
 public:
  struct Attribute {
    std::string name;
    std::string value;
    bool used = false;
  };
  // Maps a key written in this node's file scope to the blackboard entry's name (subtrees
  // remap their keys).
  using KeyResolver = std::function<std::string(std::string_view key)>;

  PortBinder(std::vector<Attribute> attributes, Blackboard& blackboard, KeyResolver resolve);

  // Optional: an absent attribute keeps the port's default.
  template <typename T>
  void Input(std::string_view name, Port<T>& port) {
    Bind(name, port, Absent::KeepDefault, true);
  }
  template <typename T>
  void RequiredInput(std::string_view name, Port<T>& port) {
    Bind(name, port, Absent::Fail, true);
  }
  // Must name an entry; the task writes it.
  template <typename T>
  void Output(std::string_view name, Port<T>& port) {
    Bind(name, port, Absent::Fail, false);
  }
  // A shared variable: a literal or an entry; when absent, the entry named like the port.
  template <typename T>
  void Shared(std::string_view name, Port<T>& port) {
    Bind(name, port, Absent::SameNamedEntry, true);
  }
  // A plain setting of the node (literal only, no entry), such as a count.
  template <typename T>
  void Setting(std::string_view name, T& value, bool required = false);

  // Records a fault of the node's own about one attribute.
  void Fail(std::string_view attribute, std::string reason);
  bool ok() const { return m_reason.empty(); }
  bool Has(std::string_view name) const;

  // Loader side.
  const std::string& failedAttribute() const { return m_attribute; }
  const std::string& reason() const { return m_reason; }
  // Fails on the first attribute that no port took, other than the loader's own ("name").
  void CheckAllUsed();

 private:
  enum class Absent { KeepDefault, Fail, SameNamedEntry };

  template <typename T>
  void Bind(std::string_view name, Port<T>& port, Absent absent, bool literalAllowed);
  template <typename T>
  void BindEntry(std::string_view name, std::string_view key, Port<T>& port);
  Attribute* Take(std::string_view name);
  // The key of "{key}" ("{=}" gives `portName`), or empty when the text is a literal.
  static bool IsEntryRef(std::string_view text, std::string_view portName, std::string& key);

  std::vector<Attribute> m_attributes;
  std::vector<std::string> m_declared;
  Blackboard& m_blackboard;
  KeyResolver m_resolve;
  std::string m_attribute;
  std::string m_reason;
};

template <typename T>
void PortBinder::Bind(std::string_view name, Port<T>& port, Absent absent, bool literalAllowed) {
  if (!ok()) return;
  Attribute* attribute = Take(name);
  if (!attribute) {
    if (absent == Absent::Fail) Fail(name, "missing required port");
    if (absent == Absent::SameNamedEntry) BindEntry(name, name, port);
    return;
  }
  std::string key;
  if (IsEntryRef(attribute->value, name, key)) {
    if (key.empty()) return Fail(name, "empty blackboard key in '" + attribute->value + "'");
    return BindEntry(name, key, port);
  }
  if (!literalAllowed)
    return Fail(name,
                "is an output: name a blackboard entry as {key}, got '" + attribute->value + "'");
  typename Port<T>::Stored value{};
  using literal::Parse;  // and a Parse of the value's own namespace
  std::string why = Parse(attribute->value, value);
  if (!why.empty()) return Fail(name, std::move(why));
  port.m_literal = std::move(value);
  port.m_entry = nullptr;
}

template <typename T>
void PortBinder::BindEntry(std::string_view name, std::string_view key, Port<T>& port) {
  std::string why;
  auto* entry = m_blackboard.template Declare<T>(m_resolve(key), &why);
  if (!entry) return Fail(name, std::move(why));
  port.m_entry = entry;
}

template <typename T>
void PortBinder::Setting(std::string_view name, T& value, bool required) {
  if (!ok()) return;
  Attribute* attribute = Take(name);
  if (!attribute) {
    if (required) Fail(name, "missing required port");
    return;
  }
  std::string key;
  if (IsEntryRef(attribute->value, name, key))
    return Fail(name, "takes a value written in the file, not a blackboard entry");
  using literal::Parse;
  std::string why = Parse(attribute->value, value);
  if (!why.empty()) Fail(name, std::move(why));
}

}  // namespace engine::bt
