/*
 * Drives the process-wide log through its life, from Init through writing and Flush to Shutdown,
 * and reads the file back to see which lines arrived. The fixture gives its tests a fresh folder,
 * while the last two tests call Init themselves because they need a target that cannot be created
 * or written.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/TempDir.h"

using engine::Log;

namespace {
// A file that cannot be opened reads as an empty string, so a check that some text is absent needs
// a partner that finds other text.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::Init(dir.path(), /*console=*/false); }
  void TearDown() override {
    // The switch outlives a single test, so it is restored for the next one.
    Log::SetEngineLogEnabled(true);
    Log::Shutdown();
  }
  // As a member it is destroyed after TearDown, by which time the log has been shut down.
  testsupport::TempDir dir;
};

TEST_F(LogTest, GameLinesReachTheFile) {
  Log::Info("hello {}", 42);
  // Lines may still be buffered, so flush before reading the file.
  Log::Flush();
  EXPECT_EQ(Log::FilePath(), dir.path() / "stackworks.log");
  EXPECT_NE(ReadAll(Log::FilePath()).find("hello 42"), std::string::npos);
}

TEST_F(LogTest, SwitchedOffEngineOutputKeepsOnlyWarningsAndErrorsInTheFile) {
  Log::SetEngineLogEnabled(false);
  Log::EngineInfo("engine chatter");
  Log::EngineWarning("engine warning");
  Log::EngineError("engine failure");
  Log::Info("game line");
  Log::Flush();
  const std::string text = ReadAll(Log::FilePath());
  EXPECT_EQ(text.find("engine chatter"), std::string::npos);
  EXPECT_NE(text.find("engine warning"), std::string::npos);
  EXPECT_NE(text.find("engine failure"), std::string::npos);
  EXPECT_NE(text.find("game line"), std::string::npos);
}

TEST_F(LogTest, ErrorsAreCounted) {
  // The count runs on across tests, hence the comparison with a starting value.
  const int before = Log::ErrorCount();
  Log::Error("one");
  Log::EngineError("two");
  Log::Warning("not an error");
  EXPECT_EQ(Log::ErrorCount(), before + 2);
}

TEST(LogInit, UnwritableDirectoryFallsBackToConsole) {
  testsupport::TempDir dir;
  // A regular file where the directory should be: the log file cannot be created.
  std::ofstream(dir / "blocker") << "x";
  Log::Init(dir / "blocker", false);
  // An empty path is the sign that no file is in use.
  EXPECT_TRUE(Log::FilePath().empty());
  Log::Info("still fine");
  Log::Shutdown();
}

// A log file on a full disk: every kind of line and every flush keeps going, the lines are
// dropped and counted. /dev/full fails every write as a full file system does.
TEST(LogOnAFullDisk, LinesThatCannotBeWrittenAreDroppedAndNeverThrow) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  testsupport::TempDir dir;
  // Must exist before Init, which then opens the link under the log's own file name: opening
  // works, writing fails.
  std::filesystem::create_symlink("/dev/full", dir / "stackworks.log");
  Log::Init(dir.path(), /*console=*/false);
  ASSERT_FALSE(Log::FilePath().empty());
  const int droppedBefore = Log::DroppedCount();
  for (bool engineEnabled : {true, false}) {
    SCOPED_TRACE(engineEnabled ? "engine log on" : "engine log off");
    Log::SetEngineLogEnabled(engineEnabled);
    EXPECT_NO_THROW({
      Log::Info("an info line");
      Log::Error("a game error");
      Log::EngineWarning("an engine warning");
      Log::EngineError("an engine error");
      Log::Flush();
    });
  }
  EXPECT_GT(Log::DroppedCount(), droppedBefore);
  Log::SetEngineLogEnabled(true);
  EXPECT_NO_THROW(Log::Shutdown());
}
