/*
 * Matches one node's attributes with the ports it declares. Each bind takes its attribute by name,
 * which marks it used and notes the name as a port, so CheckAllUsed must run after the node has
 * declared everything. Once a failure is recorded, later binds and checks return early and leave
 * it as it is.
 */
#include "engine/bt/PortBinder.h"

#include <algorithm>

namespace engine::bt {

PortBinder::PortBinder(std::vector<Attribute> attributes, Blackboard& blackboard,
                       KeyResolver resolve)
    : m_attributes(std::move(attributes)),
      m_blackboard(blackboard),
      m_resolve(std::move(resolve)) {}

void PortBinder::Fail(std::string_view attribute, std::string reason) {
  if (!ok()) return;
  m_attribute = std::string(attribute);
  m_reason = std::move(reason);
}

bool PortBinder::Has(std::string_view name) const {
  return std::any_of(m_attributes.begin(), m_attributes.end(),
                     [&](const Attribute& a) { return a.name == name; });
}

PortBinder::Attribute* PortBinder::Take(std::string_view name) {
  // Noted even when the attribute is absent, so the "unknown port" message can list ports the
  // element left out.
  m_declared.emplace_back(name);
  for (Attribute& a : m_attributes) {
    if (a.name != name) continue;
    a.used = true;
    return &a;
  }
  return nullptr;
}

bool PortBinder::IsEntryRef(std::string_view text, std::string_view portName, std::string& key) {
  if (text.size() < 2 || text.front() != '{' || text.back() != '}') return false;
  std::string_view inner = text.substr(1, text.size() - 2);
  // On port "target", "{goal}" gives "goal" and "{=}" gives "target". "{}" still counts as a
  // reference, with an empty key that Bind rejects.
  key = inner == "=" ? std::string(portName) : std::string(inner);
  return true;
}

void PortBinder::CheckAllUsed() {
  if (!ok()) return;
  for (const Attribute& a : m_attributes) {
    if (a.used || a.name == "name") continue;
    std::string known;
    for (const std::string& d : m_declared) known += (known.empty() ? "" : ", ") + d;
    Fail(a.name, "unknown port" + (known.empty() ? std::string(" (the node has none)")
                                                 : " (ports: " + known + ")"));
    return;
  }
}

}  // namespace engine::bt
