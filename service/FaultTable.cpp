/*
 * Turns text into faults and keeps them by request name behind one mutex. ParseOption splits the
 * command-line form and leaves the kind and argument to ParseFault, so both entry points apply the
 * same checks. Parsing touches no shared state; a fault takes effect only when it is passed to
 * Set. Find and List return copies, which later changes to the table do not affect.
 */
#include "service/FaultTable.h"

#include <charconv>
#include <cmath>

namespace service {
namespace {

// Serves both parsing and KindName, so a new kind needs a row here; the list of expected kinds in
// ParseFault's message is separate text.
constexpr std::pair<std::string_view, Fault::Kind> kKinds[] = {
    {"status500", Fault::Kind::Status500},
    {"notjson", Fault::Kind::NotJson},
    {"close", Fault::Kind::Close},
    {"stall", Fault::Kind::Stall},
};

std::optional<double> ParseSeconds(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be consumed: "2.5" passes, "2.5s" and an empty text do not. The finite
  // test is needed because from_chars also accepts "inf" and "nan".
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::string_view FaultTable::KindName(Fault::Kind kind) {
  for (const auto& [name, k] : kKinds)
    if (k == kind) return name;
  return "unknown";
}

std::optional<Fault> FaultTable::ParseFault(std::string_view kind, std::string_view arg,
                                            std::string& error) {
  Fault fault;
  bool known = false;
  for (const auto& [name, k] : kKinds) {
    if (name == kind) {
      fault.kind = k;
      known = true;
    }
  }
  if (!known) {
    error = "unknown fault kind \"" + std::string(kind) +
            "\" (expected status500, notjson, close or stall)";
    return std::nullopt;
  }
  if (fault.kind != Fault::Kind::Stall) {
    if (!arg.empty()) {
      error = "fault kind " + std::string(kind) + " takes no argument";
      return std::nullopt;
    }
    return fault;
  }
  const auto seconds = ParseSeconds(arg);
  // The range excludes 0 and includes the maximum, so 300 passes and 300.5 is refused.
  if (!seconds || *seconds <= 0 || *seconds > kMaxStallSeconds) {
    error = "fault kind stall needs a number of seconds above 0 and at most 300, got \"" +
            std::string(arg) + "\"";
    return std::nullopt;
  }
  fault.seconds = *seconds;
  return fault;
}

std::optional<std::pair<std::string, Fault>> FaultTable::ParseOption(std::string_view option,
                                                                     std::string& error) {
  const size_t eq = option.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    error = "fault \"" + std::string(option) + "\" is not of the form NAME=KIND[:ARG]";
    return std::nullopt;
  }
  // "api/Login/Version=stall:2.5" splits into the name before the first '=', the kind "stall" and
  // the argument "2.5". Without a colon the kind takes all the rest and the argument is empty.
  const std::string_view name = option.substr(0, eq);
  const std::string_view rest = option.substr(eq + 1);
  const size_t colon = rest.find(':');
  const std::string_view kind = rest.substr(0, colon);
  const std::string_view arg =
      colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  auto fault = ParseFault(kind, arg, error);
  if (!fault) {
    error = "fault \"" + std::string(option) + "\": " + error;
    return std::nullopt;
  }
  return std::make_pair(std::string(name), *fault);
}

void FaultTable::Set(const std::string& name, const Fault& fault) {
  std::lock_guard lock(m_mutex);
  m_faults[name] = fault;
}

void FaultTable::Clear(const std::string& name) {
  std::lock_guard lock(m_mutex);
  m_faults.erase(name);
}

void FaultTable::Reset() {
  std::lock_guard lock(m_mutex);
  m_faults.clear();
}

std::optional<Fault> FaultTable::Find(const std::string& name) const {
  std::lock_guard lock(m_mutex);
  auto it = m_faults.find(name);
  // An exact name wins; the entry for every request is tried only when there is none.
  if (it == m_faults.end()) it = m_faults.find(std::string(kAnyRequest));
  if (it == m_faults.end()) return std::nullopt;
  return it->second;
}

std::vector<std::pair<std::string, Fault>> FaultTable::List() const {
  std::lock_guard lock(m_mutex);
  return {m_faults.begin(), m_faults.end()};
}

}  // namespace service
