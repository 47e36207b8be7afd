#pragma once

#include <string>
#include <string_view>

#include <fmt/args.h>
#include <fmt/format.h>

namespace engine {

// Composite format strings with positional placeholders: "{0}", "{1}" ("Not Config {0}:{1}",
// "${0}"). Data-driven strings are checked at run time: a malformed one (unbalanced braces, an
// index without an argument) yields its raw text instead of failing.
template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  try {
    return fmt::vformat(pattern, fmt::make_format_args(args...));
  } catch (const fmt::format_error&) {
    return std::string(pattern);
  }
}

// The same with arguments collected at run time (scripts).
std::string FormatDynamic(std::string_view pattern, const fmt::dynamic_format_arg_store<fmt::format_context>& args);

}  // namespace engine
