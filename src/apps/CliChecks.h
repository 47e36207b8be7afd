#pragma once

#include <cstdint>
#include <string>

#include <CLI/CLI.hpp>

// Checks of command-line values that CLI11's own validators let through or describe poorly:
// NaN and infinity pass its number ranges, a negative seed wraps round to a huge one, and a
// range's message prints its bounds in full. Each check's message is one short line that
// names the allowed values.
namespace apps {

// Bounds of the run length and frame time shared by `play` and `sim`: a run of at most about
// eleven days of game time, frames from 0.1 ms to 1 s, so the frame count stays countable.
constexpr double kMinSeconds = 0.001;
constexpr double kMaxSeconds = 1'000'000.0;
constexpr uint64_t kMaxFrames = 1'000'000'000;
constexpr double kMinDt = 0.0001;
constexpr double kMaxDt = 1.0;

// A finite decimal number in [lo, hi].
CLI::Validator NumberIn(double lo, double hi);
// A whole decimal number in [lo, hi], digits only (no sign), refused when it does not fit.
CLI::Validator WholeNumberIn(uint64_t lo, uint64_t hi);
// A text that is not empty: an empty directory name would mean "the default" by accident.
CLI::Validator NotEmpty(const char* what);

// The subcommand named on the command line that `app` does not know, checked level by level
// for the commands that require one; empty when every name is known. The message names the
// unknown word and lists the known ones.
std::string UnknownSubcommand(CLI::App& app, int argc, const char* const* argv);

}  // namespace apps
