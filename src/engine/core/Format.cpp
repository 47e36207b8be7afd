/*
 * Passes a run-time argument store to fmt::vformat and answers a format_error with the unformatted
 * pattern.
 */
#include "engine/core/Format.h"

namespace engine {

std::string FormatDynamic(std::string_view pattern,
                          const fmt::dynamic_format_arg_store<fmt::format_context>& args) {
  try {
    return fmt::vformat(pattern, args);
  } catch (const fmt::format_error&) {
    return std::string(pattern);
  }
}

}  // namespace engine
