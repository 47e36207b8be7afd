// Plays half an hour of game time with `stackworks sim` from a fresh save, as a child process
// of this build. In a sanitized build the game runs under AddressSanitizer and
// UndefinedBehaviorSanitizer, so a dangling object, a leak or undefined behaviour anywhere in
// the game's loop over that stretch fails the test with the sanitizer's report.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSeconds = 1800;

// The first sanitizer report in `output` with the lines after it (its first stack frames), or
// an empty string when there is none.
std::string SanitizerReport(const std::string& output) {
  constexpr std::array<std::string_view, 4> kMarkers = {
      "ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
      "runtime error:", "UndefinedBehaviorSanitizer"};
  size_t first = std::string::npos;
  for (std::string_view marker : kMarkers) first = std::min(first, output.find(marker));
  if (first == std::string::npos) return {};
  const size_t lineStart = output.rfind('\n', first);
  std::istringstream rest(output.substr(lineStart == std::string::npos ? 0 : lineStart + 1));
  std::string excerpt;
  std::string line;
  for (int n = 0; n < 40 && std::getline(rest, line); ++n) excerpt += line + "\n";
  return excerpt;
}

std::string Tail(const std::string& text, size_t chars) {
  return text.size() <= chars ? text : "..." + text.substr(text.size() - chars);
}

// Half an hour from a fresh save, with the console log and the progress lines on (they run
// code the quiet mode skips), the game's service requests failing at once on a closed port.
TEST(SimHalfHour, EndsWithoutErrorOrSanitizerReport) {
  testsupport::TempDir dir("stackworks-sim-half-hour");
  const fs::path report = dir / "report.json";
  const std::string url =
      "http://127.0.0.1:" + std::to_string(testsupport::LoopbackServer::UnusedPort()) + "/plimo/";
  const testsupport::ChildOutcome run = testsupport::RunToExit(
      {STACKWORKS_EXE, "sim", "--seconds", std::to_string(kSeconds), "--seed", "1", "--report",
       report.string(), "--data-dir", (dir / "data").string()},
      {"STACKWORKS_SERVICE_URL=" + url, "STACKWORKS_SERVICE_URL2=" + url}, dir / "sim.log");

  const std::string sanitizer = SanitizerReport(run.output);
  EXPECT_TRUE(sanitizer.empty()) << "the sanitizer reported:\n" << sanitizer;
  EXPECT_EQ(run.signal, 0) << "ended by a signal";
  EXPECT_EQ(run.status, 0);
  std::ifstream in(report);
  const nlohmann::json parsed = nlohmann::json::parse(in, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << "no report";
  if (!parsed.is_discarded()) {
    EXPECT_NEAR(parsed.value("seconds", 0.0), kSeconds, 0.05) << parsed.dump(2);
    EXPECT_EQ(parsed.value("errors", -1), 0) << parsed.dump(2);
  }
  if (HasFailure()) ADD_FAILURE() << "the run's last output:\n" << Tail(run.output, 4000);
}

}  // namespace
