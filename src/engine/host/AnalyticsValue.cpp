#include "engine/host/AnalyticsValue.h"

#include <fmt/format.h>

namespace engine {

AnalyticsValue::AnalyticsValue(const char* value) {
  if (value != nullptr) m_value = std::string(value);
}

std::string AnalyticsValue::ToString() const {
  struct Printer {
    std::string operator()(std::monostate) const { return "absent"; }
    std::string operator()(int32_t v) const { return std::to_string(v); }
    std::string operator()(int64_t v) const { return std::to_string(v); }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(double v) const { return fmt::format("{}", v); }
    std::string operator()(const std::string& v) const { return "\"" + v + "\""; }
  };
  return std::visit(Printer{}, m_value);
}

}  // namespace engine
