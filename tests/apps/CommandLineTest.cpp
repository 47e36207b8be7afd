// Runs the `stackworks` command as a child process with values a careless or hostile user
// might type, and checks that each is refused in one line that names it, with a non-zero exit.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/FileText.h"
#include "support/TempDir.h"

// Drives the built executable from outside: each test spawns it with a list of arguments, waits
// for it to end, then judges the exit status, the text of both output streams and the files left
// on disk. The fixture gives each test a temporary directory that holds the captured streams along
// with the inputs the test makes. Runs go one after another and reuse the same two capture files,
// so their text is read into an Outcome before the next run truncates them. The child gets the
// test's own environment through this variable.
extern char** environ;

namespace {

using testsupport::ReadText;

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The status stays -1 both when the spawn fails and when a signal ends the child. Tests of a
// refusal therefore ask for a positive status or for exactly 1: "not 0" would accept a crash.
struct Outcome {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// The command with `args`, its output captured in files of `dir`.
Outcome RunStackworks(const std::vector<std::string>& args, const fs::path& dir) {
  std::vector<std::string> all = {STACKWORKS_EXE};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers lead into the strings of `all`, so that vector must be complete before this
  // point and stay unchanged until the spawn; growing it could move the strings and leave the
  // pointers dangling.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  // posix_spawn is given no count: the null pointer marks the end of the arguments.
  argv.push_back(nullptr);
  const fs::path outFile = dir / "stdout.txt", errFile = dir / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is empty, so a command that reads it meets end of file at once instead of
  // waiting on the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The child carries these actions out before the program starts. O_TRUNC drops what the previous
  // run in the same directory left, so each outcome holds one run's text.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  Outcome outcome;
  // The program is taken by its path, without a PATH search. The call returns 0 on success and an
  // error number otherwise; on failure there is no child to wait for.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    // Waiting reaps the child and makes sure it has finished writing before the capture files are
    // read below.
    waitpid(pid, &status, 0);
    // The exit code has a meaning only after a normal exit; after a signal the -1 stays.
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  outcome.out = ReadText(outFile);
  outcome.err = ReadText(errFile);
  return outcome;
}

// Counts line ends, not pieces of text: "a\n" gives 1, while "a" without its newline gives 0. A
// count of 1 thus also requires the message to end its line.
size_t LineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// GoogleTest builds a new fixture object for each test, so the directory is shared by the runs
// within a test but not between tests.
class CommandLineTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir{"command-line"};
};

// Every refused value: one line on stderr naming the option and what it takes, nothing run.
TEST_F(CommandLineTest, RefusesBadValuesInOneLine) {
  // Only the path is made up here; the directory is not created, so finding it after the loop
  // means a command got as far as writing.
  const std::string data = (dir / "data").string();
  struct Case {
    std::vector<std::string> args;
    std::string line;  // a part of the one line on stderr
  };
  // The seeds probe both sides of the unsigned 64-bit range: -1 lies below it and
  // 18446744073709551616 is one past the largest value, 2^64 - 1. 1e400 exceeds the largest
  // double, about 1.8e308. "nan" needs its own cases because it compares false with every bound,
  // so a test for "below the minimum or above the maximum" would let it pass.
  const Case cases[] = {
      {{"sim", "--seconds", "nan", "--data-dir", data}, "--seconds: 'nan' must be a number from"},
      {{"sim", "--seconds", "inf", "--data-dir", data}, "--seconds: 'inf' must be a number from"},
      {{"sim", "--seconds", "-5", "--data-dir", data}, "--seconds: '-5' must be a number from"},
      {{"sim", "--seconds", "1e400", "--data-dir", data}, "--seconds: '1e400' must be a number"},
      {{"sim", "--seconds", "1", "--seed", "-1", "--data-dir", data},
       "--seed: '-1' must be a whole number from 0 to 18446744073709551615"},
      {{"sim", "--seconds", "1", "--seed", "18446744073709551616", "--data-dir", data},
       "--seed: '18446744073709551616' must be a whole number from 0 to 18446744073709551615"},
      {{"sim", "--seconds", "1", "--seed", "1.5", "--data-dir", data}, "--seed: '1.5' must be"},
      {{"sim", "--seconds", "1", "--dt", "0", "--data-dir", data},
       "--dt: '0' must be a number from 0.0001 to 1"},
      {{"sim", "--seconds", "1", "--dt", "nan", "--data-dir", data}, "--dt: 'nan' must be"},
      {{"sim", "--seconds", "1", "--data-dir", ""},
       "--data-dir: must name a data directory; an empty text was given"},
      {{"sim", "--seconds", "1", "--data-dir", data, "--content-dir", ""},
       "--content-dir: must name a content directory"},
      {{"play", "--headless", "--seconds", "nan", "--data-dir", data}, "--seconds: 'nan' must"},
      {{"play", "--headless", "--frames", "-3", "--data-dir", data},
       "--frames: '-3' must be a whole number from 1 to"},
      {{"play", "--headless", "--seed", "-1", "--data-dir", data}, "--seed: '-1' must be"},
      {{"play", "--headless", "--data-dir", ""}, "--data-dir: must name a data directory"},
      {{"play", "--window", "0x800", "--data-dir", data}, "--window: must be WIDTHxHEIGHT"},
      {{"play", "--window", "wide", "--data-dir", data}, "--window: must be WIDTHxHEIGHT"},
      {{"play", "--screenshot", "", "--data-dir", data}, "--screenshot: must name a screenshot"},
      {{"play", "--headless", "--screenshot", "a.png", "--data-dir", data},
       "--headless excludes --screenshot"},
      {{"save", "decode", "--data-dir", ""}, "--data-dir: must name a data directory"},
      {{"frobnicate"},
       "stackworks: unknown command 'frobnicate'; the commands are play, table, "
       "lua, save, sim"},
      {{"lua", "frob"}, "stackworks lua: unknown command 'frob'; the commands are encode, decode"},
      {{"table", "frob"},
       "stackworks table: unknown command 'frob'; the commands are compile, dump, check"},
      {{"save", "frob"}, "stackworks save: unknown command 'frob'; the commands are decode"},
  };
  for (const Case& c : cases) {
    // All cases fail at the same source lines; the trace adds the arguments to tell which one it
    // was.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Outcome o = RunStackworks(c.args, dir.path());
    EXPECT_GT(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(LineCount(o.err), 1u) << o.err;
    EXPECT_THAT(o.err, HasSubstr(c.line));
    // Bounds are short numbers, never the 300 digits of the largest double.
    EXPECT_LT(o.err.size(), 200u) << o.err;
  }
  EXPECT_FALSE(fs::exists(dir / "data")) << "a refused command ran";
}

// The files the table tool refuses, as the command prints them: one line each, exit 1,
// nothing written.
TEST_F(CommandLineTest, TableToolRefusesFilesInOneLine) {
  const fs::path source = fs::path(STACKWORKS_SOURCE_DIR) / "content" / "DataTable" / "Player.json";
  // Opening a FIFO for reading blocks until a writer appears, so the tool has to look at the
  // file's type first or this test would hang.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  // The temporary stream closes at the end of the statement, so the text is on disk before any
  // command runs. Writing through the link made next would change it.
  std::ofstream(dir / "target.bytes") << "kept";
  fs::create_symlink(dir / "target.bytes", dir / "link.bytes");
  // One case names its input as its output too; working on a copy keeps the source tree out of
  // reach.
  fs::copy_file(source, dir / "Player.json");
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const std::string fifo = (dir / "fifo").string(), folder = (dir / "folder").string();
  const std::string copy = (dir / "Player.json").string();
  const Case cases[] = {
      {{"table", "check", "/dev/zero"}, "/dev/zero: a character device, not a regular file"},
      {{"table", "dump", fifo}, fifo + ": a FIFO, not a regular file"},
      {{"table", "check", folder}, folder + ": a directory, not a regular file"},
      {{"table", "compile", copy, "-o", fifo}, fifo + " is a FIFO; the output must be"},
      {{"table", "compile", copy, "-o", (dir / "link.bytes").string()}, "is a symbolic link"},
      {{"table", "compile", copy, "-o", copy}, copy + " is also an input"},
      {{"save", "encode", "/dev/zero"}, "'/dev/zero' is not a regular file"},
      {{"save", "encode", folder}, "'" + folder + "' is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Outcome o = RunStackworks(c.args, dir.path());
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(LineCount(o.err), 1u) << o.err;
    EXPECT_THAT(o.err, HasSubstr(c.line));
  }
  EXPECT_EQ(ReadText(dir / "Player.json"), ReadText(source));
  EXPECT_EQ(ReadText(dir / "target.bytes"), "kept");
  // Looks at the type without opening the FIFO, which could block, and without following a link.
  // An output file renamed over it would show up as a regular file.
  EXPECT_EQ(fs::symlink_status(dir / "fifo").type(), fs::file_type::fifo);
}

// A table that leaves out the row of a position on the map passes the table-only check; the
// check against the content refuses it, and the game, given it anyway, stops at start-up
// with the same message instead of dying later on a half-built map.
TEST_F(CommandLineTest, AMapThatDoesNotFitTheTableIsRefusedAtBothEnds) {
  // A private copy, so that the faulty table below never reaches the build's own content.
  const fs::path content = dir / "content";
  fs::copy(fs::path(STACKWORKS_BINARY_DIR) / "content", content, fs::copy_options::recursive);
  const fs::path sources = fs::path(STACKWORKS_SOURCE_DIR) / "content" / "DataTable";
  std::vector<std::string> compile = {"table", "compile"};
  for (const auto& entry : fs::directory_iterator(sources)) {
    if (entry.path().extension() != ".json") continue;
    std::string text = ReadText(entry.path());
    if (entry.path().filename() == "AreaPos.json") {
      // The comma belongs to the search: it matches position 1 but not 10 or 11.
      const size_t row = text.find("{\"PosID\": 1,");
      ASSERT_NE(row, std::string::npos);
      // Erases from the row's brace through its newline, and so relies on one row per line. With
      // the row at 40 and the newline at 99, 99 + 1 - 40 = 60 characters go, including a comma
      // that separates it from the next row.
      text.erase(row, text.find('\n', row) + 1 - row);
    }
    const fs::path copy = dir / entry.path().filename();
    std::ofstream(copy, std::ios::binary) << text;
    compile.push_back(copy.string());
  }
  // The sim run below is given only the content directory, so the table has to lie at this place
  // inside it.
  const fs::path table = content / "DataTable" / "all.bytes";
  compile.insert(compile.end(), {"-o", table.string()});
  ASSERT_EQ(RunStackworks(compile, dir.path()).status, 0);

  const std::string message =
      "Map scene: position 1 of 'Map/Positions/Pos1_Area0goodsmachine1' has no AreaPos row";
  // Passing here shows that the table is sound by itself, so the refusal that follows comes from
  // comparing it with the map.
  EXPECT_EQ(RunStackworks({"table", "check", table.string()}, dir.path()).status, 0);
  const Outcome check = RunStackworks(
      {"table", "check", table.string(), "--content-dir", content.string()}, dir.path());
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.err, (content / "Scenes" / "Game.json").string() + ": " + message + "\n");

  const Outcome sim = RunStackworks({"sim", "--seconds", "600", "--quiet", "--content-dir",
                                     content.string(), "--data-dir", (dir / "data").string()},
                                    dir.path());
  EXPECT_EQ(sim.status, 1) << sim.err;  // an exit, not a crash
  EXPECT_THAT(sim.err, HasSubstr("stackworks sim: start-up stopped: " + message));
}

// `stackworks lua`: a script encoded under the settings' key decodes back to itself; under
// another key, or damaged, it is refused in one line naming the file.
TEST_F(CommandLineTest, LuaToolEncodesAndRefusesAWrongKey) {
  const fs::path script = dir.path() / "plain.lua";
  const fs::path encoded = dir.path() / "encoded.lua";
  const fs::path settings = dir.path() / "lua.json";
  const fs::path other = dir.path() / "other.json";
  std::ofstream(script) << "-- a script\nx = 1\n";
  std::ofstream(settings) << R"({"decodeKey": "the key"})";
  std::ofstream(other) << R"({"decodeKey": "another key"})";
  const Outcome encode = RunStackworks(
      {"lua", "encode", script.string(), "-o", encoded.string(), "--settings", settings.string()},
      dir.path());
  ASSERT_EQ(encode.status, 0) << encode.err;
  EXPECT_EQ(testsupport::ReadText(encoded).substr(0, 4), "SWLX");
  // The script's text must not be readable in the encoded file.
  EXPECT_EQ(testsupport::ReadText(encoded).find("x = 1"), std::string::npos);
  const Outcome decode = RunStackworks(
      {"lua", "decode", encoded.string(), "--settings", settings.string()}, dir.path());
  EXPECT_EQ(decode.status, 0) << decode.err;
  EXPECT_EQ(decode.out, "-- a script\nx = 1\n");
  // The same encoded file as above with only the key changed, so the failure can be put down to
  // the key.
  const Outcome wrong =
      RunStackworks({"lua", "decode", encoded.string(), "--settings", other.string()}, dir.path());
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(LineCount(wrong.err), 1u) << wrong.err;
  EXPECT_THAT(wrong.err, HasSubstr(encoded.string() + ": the encoded script does not decode"));
  // The child keeps the test's working directory, since nothing changes it, and this relative name
  // is looked up there rather than in the temporary directory.
  const Outcome noSettings = RunStackworks(
      {"lua", "encode", script.string(), "-o", encoded.string(), "--settings", "missing.json"},
      dir.path());
  EXPECT_EQ(noSettings.status, 1);
  EXPECT_THAT(noSettings.err, HasSubstr("cannot open missing.json"));
}

}  // namespace

namespace {

// What a headless run leaves on screen: the main form with its gold and buttons, in canvas
// units of the portrait reference screen, read back from the dump file.
TEST_F(CommandLineTest, HeadlessPlayDumpsTheScreenAtTheEnd) {
  const fs::path dump = dir.path() / "ui.json";
  const Outcome o = RunStackworks({"play", "--headless", "--fast", "--frames", "120", "--data-dir",
                                   (dir.path() / "data").string(), "--ui-dump", dump.string()},
                                  dir.path());
  ASSERT_EQ(o.status, 0) << o.err;
  const nlohmann::json screen = nlohmann::json::parse(ReadText(dump));
  EXPECT_EQ(screen["screen"], nlohmann::json({1080, 2400}));
  // A fresh save: the main form, and the first guide's tip above it.
  ASSERT_EQ(screen["forms"].size(), 2u) << screen.dump(1);
  EXPECT_EQ(screen["forms"][1]["name"], "guide_tip");
  const nlohmann::json& main = screen["forms"][0];
  EXPECT_EQ(main["name"], "UIMain");
  EXPECT_EQ(main["group"], "Bottom");
  std::map<std::string, nlohmann::json> byPath;
  // Keyed by path, so the checks do not depend on the order of the widgets in the dump.
  for (const auto& w : main["widgets"]) byPath[w["path"].get<std::string>()] = w;
  // Presence is asserted first because the map's operator[] would insert a null value for a
  // missing path, and the next check would then report a wrong text instead of a missing widget.
  ASSERT_TRUE(byPath.count("UIMain/GoldBar/Gold"));
  EXPECT_EQ(byPath["UIMain/GoldBar/Gold"]["text"], "0") << "a fresh save's gold";
  ASSERT_TRUE(byPath.count("UIMain/Settings"));
  EXPECT_EQ(byPath["UIMain/Settings"]["interactable"], true);
  EXPECT_EQ(byPath["UIMain/Settings"]["rect"], nlohmann::json({50, 2220, 140, 120}));
  EXPECT_EQ(byPath["UIMain/Settings/SettingsLabel"]["text"], "Settings");
}

// The parent folders "no/such" are never created, so the dump cannot be opened. The options
// otherwise match the successful headless run, with fewer frames, which ties the exit status of 1
// to the failed write.
TEST_F(CommandLineTest, UnwritableScreenDumpFailsTheRun) {
  const Outcome o = RunStackworks({"play", "--headless", "--fast", "--frames", "10", "--data-dir",
                                   (dir.path() / "data").string(), "--ui-dump",
                                   (dir.path() / "no" / "such" / "ui.json").string()},
                                  dir.path());
  EXPECT_EQ(o.status, 1);
  EXPECT_THAT(o.err, HasSubstr("cannot write the UI dump"));
}

}  // namespace
