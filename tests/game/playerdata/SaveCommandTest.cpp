// `stackworks save decode|encode`, run as the built executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PlayerDataWorld.h"
#include "StoredDb.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PlayerDataText.h"
#include "support/TempDir.h"

namespace {

const std::filesystem::path kTool =
    std::filesystem::path(STACKWORKS_BINARY_DIR) / "src" / "apps" / "stackworks";

// status keeps -1 when the fork fails or the tool is ended by a signal; otherwise it is the exit
// code.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ToolRun RunTool(const testsupport::TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), kTool.string());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change until execv has run. The null
  // pointer at the end is how execv finds the end of the list.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto outFile = dir / "tool.out";
  const auto errFile = dir / "tool.err";
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // execv returns only on failure. _exit then ends the forked copy at once, without running the
    // test program's exit handlers or flushing its buffered output a second time.
    execv(argv[0], argv.data());
    _exit(127);
  }
  ToolRun run;
  int status = 0;
  // Waiting for the exit before the files are read makes sure the output is complete. The next run
  // in the same directory truncates them.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  run.out = ReadAll(outFile);
  run.err = ReadAll(errFile);
  return run;
}

class SaveCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(kTool))
        << "no executable at " << kTool << " (build the stackworks target)";
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }

  testsupport::TempDir dir;
};

// The wait times are quoted because protobuf's JSON form writes 64-bit integers as strings. The
// ask-count list has four entries, one per area, so the manager has nothing to pad and the loaded
// record can be compared byte for byte.
constexpr const char* kRecordJson = R"({
  "normalData": {"goldCount": 77, "totalGold": 120, "isNoAds": true},
  "buffDatas": {"listBuffData": [101, 102]},
  "posUnlockData": {"listUnlockPos": [3, 4], "listRestLockAskCount": [0, 2, 0, 0],
                    "listHrPosAdUnlockStartTime": ["1734000000123", "1"],
                    "listPosUseGold": [{"posId": 7, "usedCount": 50}]},
  "guideData": {"listFinishGuide": ["NewBie", "RestPos"]}
})";

TEST_F(SaveCommandTest, EncodeIntoADataDirAndDecodeGiveTheSameRecordTheGameLoads) {
  Write("record.json", kRecordJson);
  const ToolRun printed = RunTool(dir, {"save", "encode", (dir / "record.json").string()});
  ASSERT_EQ(printed.status, 0) << printed.err;
  Msg::PlayerData fromText;
  std::string error;
  // Only the text before the first newline is the record; the line end that the tool prints is not
  // part of the stored value.
  ASSERT_TRUE(
      game::PlayerDataText::Decode(printed.out.substr(0, printed.out.find('\n')), fromText, &error))
      << error;
  EXPECT_EQ(fromText.posunlockdata().listhrposadunlockstarttime(0), 1'734'000'000'123);

  const auto data = dir / "data";
  const ToolRun stored = RunTool(
      dir, {"save", "encode", (dir / "record.json").string(), "--into-data-dir", data.string()});
  ASSERT_EQ(stored.status, 0) << stored.err;
  EXPECT_EQ(playerdatatest::StoredDb(data).KvString("playerData").value_or(""),
            printed.out.substr(0, printed.out.find('\n')));

  // The game takes the written record as it is.
  {
    // The block closes the world, and its database with it, before the tool opens the same
    // directory.
    playerdatatest::PlayerDataWorld world(data);
    game::PlayerDataMgr& mgr = world.StartManager();
    EXPECT_TRUE(mgr.corruptRecordKey().empty());
    EXPECT_EQ(mgr.playerData().SerializeAsString(), fromText.SerializeAsString());
  }

  const ToolRun decoded = RunTool(dir, {"save", "decode", "--data-dir", data.string()});
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_NE(decoded.out.find("\"goldCount\": 77"), std::string::npos) << decoded.out;
  EXPECT_NE(decoded.out.find("\"listFinishGuide\""), std::string::npos) << decoded.out;
  Write("again.json", decoded.out);
  // Feeding the decoded JSON back in must give the identical line, which would expose a field lost
  // or altered in either direction.
  const ToolRun again = RunTool(dir, {"save", "encode", (dir / "again.json").string()});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, printed.out) << "decode then encode changes the record";
}

TEST_F(SaveCommandTest, BadInputIsRefusedWithAClearMessage) {
  Write("unknown-field.json", R"({"normalData": {"gold": 1}})");
  Write("not-json.json", "goldCount: 5");
  // One directory has no database and the other a database without a record, because the tool
  // reports the two differently.
  std::filesystem::create_directories(dir / "empty");
  {
    playerdatatest::PlayerDataWorld world(dir / "nokey");  // a device.db without a record
  }
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // The Base64 cases fail at successive stages: a length that is not a multiple of four, a padding
  // sign with a character after it, then text that decodes but is no valid message.
  const Case cases[] = {
      {{"save", "decode", "--text", "GgA"}, "not valid Base64: length 3"},
      {{"save", "decode", "--text", "Gg=A"}, "'=' at offset 2"},
      {{"save", "decode", "--text", "GgU="}, "do not parse as a PlayerData"},
      {{"save", "decode", "--data-dir", (dir / "empty").string()}, "no device database at"},
      {{"save", "decode", "--data-dir", (dir / "nokey").string()}, "holds no save record"},
      {{"save", "decode", "--data-dir", (dir / "nokey").string(), "--text", "GgA="}, "not both"},
      {{"save", "encode", (dir / "unknown-field.json").string()}, "gold"},
      {{"save", "encode", (dir / "not-json.json").string()}, "is not a PlayerData record in JSON"},
      {{"save", "encode", (dir / "missing.json").string()}, "cannot read"},
      {{"save", "encode"}, "name the JSON file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ToolRun run = RunTool(dir, c.args);
    // Exactly 1 separates a refusal from 127, a tool that could not be started, and from -1, a
    // crash. Empty standard output keeps an error from being taken for a record.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

}  // namespace
