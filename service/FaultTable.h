#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace service {

// A fault the service plays instead of (or before) a normal answer, for client tests.
struct Fault {
  enum class Kind {
    Status500,  // HTTP 500 with a small text body
    NotJson,    // HTTP 200 with a body that is not JSON
    Close,      // the connection is closed without any answer
    Stall,      // the answer is held back for `seconds`, then given normally
  };
  Kind kind = Kind::Status500;
  double seconds = 0;
};

// Faults by request name ("api/Login/Version"; "*" stands for every request), set from the
// command line at start-up and through the admin endpoint at run time. Thread-safe.
class FaultTable {
 public:
  static constexpr std::string_view kAnyRequest = "*";
  static constexpr double kMaxStallSeconds = 300;

  // "KIND[:ARG]" split in two: "status500", "notjson", "close", "stall" with ARG seconds.
  static std::optional<Fault> ParseFault(std::string_view kind, std::string_view arg,
                                         std::string& error);
  // "NAME=KIND[:ARG]", the command-line form.
  static std::optional<std::pair<std::string, Fault>> ParseOption(std::string_view option,
                                                                  std::string& error);
  static std::string_view KindName(Fault::Kind kind);

  void Set(const std::string& name, const Fault& fault);
  void Clear(const std::string& name);
  void Reset();
  // The fault for `name`, else the one for "*".
  std::optional<Fault> Find(const std::string& name) const;
  std::vector<std::pair<std::string, Fault>> List() const;

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, Fault> m_faults;
};

}  // namespace service
