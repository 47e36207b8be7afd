/*
 * Builds CLI11 validators that parse the whole text themselves, and finds mistyped subcommand
 * names. A validator returns an empty string to accept a value and a message to refuse it.
 * UnknownSubcommand works on the raw arguments instead, walking down the tree of commands with the
 * two helpers above it.
 */
#include "apps/CliChecks.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace apps {

CLI::Validator NumberIn(double lo, double hi) {
  const std::string allowed = fmt::format("must be a number from {:g} to {:g}", lo, hi);
  return CLI::Validator(
      [lo, hi, allowed](std::string& text) -> std::string {
        double value = 0.0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        // from_chars stops at the first character it cannot use, so "1.5s" yields 1.5 and is
        // refused by ptr != end. NaN needs the isfinite test, as both range comparisons are false
        // for it.
        if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < lo || value > hi)
          return fmt::format("'{}' {}", text, allowed);
        return {};
      },
      fmt::format("NUMBER in {:g}..{:g}", lo, hi));
}

CLI::Validator WholeNumberIn(uint64_t lo, uint64_t hi) {
  const std::string allowed = fmt::format("must be a whole number from {} to {}", lo, hi);
  return CLI::Validator(
      [lo, hi, allowed](std::string& text) -> std::string {
        uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        // A number too large for 64 bits sets ec instead of wrapping round.
        if (text.empty() || text[0] == '-' || text[0] == '+' || ec != std::errc() || ptr != end ||
            value < lo || value > hi)
          return fmt::format("'{}' {}", text, allowed);
        return {};
      },
      fmt::format("INTEGER in {}..{}", lo, hi));
}

CLI::Validator NotEmpty(const char* what) {
  const std::string message = fmt::format("must name a {}; an empty text was given", what);
  return CLI::Validator(
      [message](std::string& text) { return text.empty() ? message : std::string(); }, "");
}

namespace {

std::vector<CLI::App*> Subcommands(CLI::App& app) {
  // With a filter CLI11 returns the declared subcommands; without one it returns those already
  // parsed.
  return app.get_subcommands([](const CLI::App*) { return true; });
}

std::string Names(const std::vector<CLI::App*>& commands) {
  std::string names;
  for (const CLI::App* c : commands) names += (names.empty() ? "" : ", ") + c->get_name();
  return names;
}

}  // namespace

std::string UnknownSubcommand(CLI::App& app, int argc, const char* const* argv) {
  CLI::App* level = &app;
  std::string path = app.get_name().empty() ? "stackworks" : app.get_name();
  // Stops at a command that requires no subcommand, so its own arguments are not taken for names.
  // For "lua encod" the first round accepts lua, and the second reports "encod" with the choices
  // encode and decode.
  for (int i = 1; i < argc && level->get_require_subcommand_min() > 0; ++i) {
    const std::string word = argv[i];
    if (word.empty() || word[0] == '-') return {};  // options first: CLI11 explains
    const std::vector<CLI::App*> known = Subcommands(*level);
    CLI::App* next = nullptr;
    for (CLI::App* c : known)
      if (c->check_name(word)) next = c;
    if (!next)
      return fmt::format("{}: unknown command '{}'; the commands are {}", path, word, Names(known));
    path += " " + word;
    level = next;
  }
  return {};
}

}  // namespace apps
