/*
 * Exercises the table tool at two levels: most tests call TableTool's static functions in process,
 * and the last two run the built program through a shell pipe. The in-process tests write small
 * sources or altered copies of the shipped table to a temporary directory, then compare the return
 * code, the text in the two streams and the files left on disk. In these cases a run returns 0 on
 * success and 1 on refusal, with refusals reported on the error stream. The streams keep their
 * text from call to call, so a test resets them before it compares the output of a later run. The
 * piped tests need the program and its table to be built first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>

#include <google/protobuf/util/message_differencer.h>

#include "ShippedTable.h"
#include "game/datatable/TableTool.h"
#include "support/FileText.h"
#include "support/TempDir.h"

using game::TableTool;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
namespace fs = std::filesystem;

namespace {

using testsupport::ReadText;

// Binary mode keeps the bytes exactly as given, and an existing file is truncated first. The
// stream closes on return, so the tool sees the complete text.
void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// GoogleTest builds a new fixture object for each test, so no files or stream text pass from one
// test to another. Within one test they do carry over.
class TableToolTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir{"table-tool"};
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(TableToolTest, CompileThenDumpGivesTheSameTable) {
  const fs::path bytes = dir / "all.bytes";
  ASSERT_EQ(TableTool::RunCompile(datatabletest::ShippedJsonFiles(), bytes, out, err), 0)
      << err.str();
  EXPECT_THAT(out.str(), HasSubstr("all.bytes"));

  std::ostringstream dumped;
  // The dump gets its own stream because `out` already holds the line from the compile, which
  // would not parse as JSON.
  ASSERT_EQ(TableTool::RunDump(bytes, dumped, err), 0) << err.str();
  ConfigPB::Table fromDump;
  std::string error;
  ASSERT_TRUE(TableTool::ParseJson(dumped.str(), "dump", &fromDump, &error)) << error;

  // The expected table is obtained separately from the file under test, so a loss in either the
  // compile or the dump shows up as a difference.
  const ConfigPB::Table compiled = datatabletest::ShippedTable();
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(fromDump, compiled));
  // Two empty tables would also compare equal; a nonzero row count rules that out.
  EXPECT_GT(fromDump.buff_size(), 0);
  // The file is exactly one serialized Table, no header or trailer.
  EXPECT_EQ(ReadText(bytes), compiled.SerializeAsString());
}

TEST_F(TableToolTest, FilesOfOneKindAreAppendedInOrder) {
  // The ids run downwards, 104 then 103, so a merge that sorted by id would fail here just as one
  // that replaced the earlier rows would. The second file also brings in another kind, which must
  // not disturb the Sound rows.
  WriteText(dir / "a.json", R"({"Sound": [{"Id": 104, "AssetPath": "a.wav"}]})");
  WriteText(dir / "b.json", R"({"Sound": [{"Id": 103, "AssetPath": "b.wav"}],
                               "ActiveLanguage": [{"Language": "French"}]})");
  ConfigPB::Table table;
  std::string error;
  ASSERT_TRUE(TableTool::CompileFiles({dir / "a.json", dir / "b.json"}, &table, &error)) << error;
  ASSERT_EQ(table.sound_size(), 2);
  EXPECT_EQ(table.sound(0).id(), 104);
  EXPECT_EQ(table.sound(1).id(), 103);
  EXPECT_EQ(table.activelanguage(0).language(), "French");
}

TEST_F(TableToolTest, BadSourcesNameTheFileAndTheParsersMessage) {
  struct Case {
    const char* name;
    const char* json;  // null: the file is not there
    const char* detail;
  };
  const Case cases[] = {
      {"Broken.json", R"({"AreaInfo": [{"AreaID": 0,, }]})", ""},
      {"Misspelt.json", R"({"AreaInfo": [{"AreaId": 0}]})", "AreaId"},
      {"WrongType.json", R"({"Buff": [{"BuffID": "many"}]})", "BuffID"},
      {"BadEnum.json", R"({"Buff": [{"EffectType": "BuffEffectJumping"}]})", "BuffEffectJumping"},
      {"Missing.json", nullptr, "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path good = dir / "Good.json";
    // The valid file comes first in the input list, so the tool has to get past it and then blame
    // the second one.
    WriteText(good, R"({"ActiveLanguage": [{"Language": "English"}]})");
    const fs::path file = dir / c.name;
    // Without JSON text the file is never created, which sends the missing-file case through the
    // same assertions as the malformed ones.
    if (c.json) WriteText(file, c.json);
    err.str("");
    EXPECT_EQ(TableTool::RunCompile({good, file}, dir / "out.bytes", out, err), 1);
    // The length test below allows for the 15 characters of "table compile: ", the path, and 3
    // more for the colon, the space and the final newline. A longer message therefore holds at
    // least one character of detail.
    const std::string message = err.str();
    EXPECT_THAT(message, HasSubstr(file.string() + ": "));
    EXPECT_THAT(message, HasSubstr(c.detail));
    // Something from the parser follows the file name.
    EXPECT_GT(message.size(), std::string("table compile: ").size() + file.string().size() + 3);
    EXPECT_THAT(message, Not(HasSubstr("Good.json")));
  }
  // Checked once after the loop, since no case may leave an output behind, even though the first
  // input of each was valid.
  EXPECT_FALSE(fs::exists(dir / "out.bytes"));
}

TEST_F(TableToolTest, CheckPrintsOneLinePerViolation) {
  ConfigPB::Table table = datatabletest::ShippedTable();
  // Two different kinds are spoiled, so the check has to continue after its first finding to
  // report both. WriteTableFile accepts these values; judging them is left to RunCheck.
  table.mutable_areainfo(0)->set_areaid(9);
  table.mutable_sound(0)->set_volume(-1.0f);
  std::string error;
  ASSERT_TRUE(TableTool::WriteTableFile(table, dir / "bad.bytes", &error)) << error;
  EXPECT_EQ(TableTool::RunCheck(dir / "bad.bytes", out, err), 1);
  EXPECT_EQ(out.str(), "");
  const std::string lines = err.str();
  EXPECT_THAT(lines, HasSubstr("AreaInfo[0].AreaID = 9: "));
  EXPECT_THAT(lines, HasSubstr("Sound[0].Volume = -1: "));

  out.str("");
  err.str("");
  ASSERT_TRUE(TableTool::WriteTableFile(datatabletest::ShippedTable(), dir / "ok.bytes", &error));
  EXPECT_EQ(TableTool::RunCheck(dir / "ok.bytes", out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "table ok\n");
}

TEST_F(TableToolTest, UnreadableTablesAreNamed) {
  // The low three bits of the first byte give wire type 7, which protobuf does not define, so
  // parsing fails at the first tag.
  WriteText(dir / "junk.bytes", "\xff\xff\xff\xff not a table");
  EXPECT_EQ(TableTool::RunCheck(dir / "junk.bytes", out, err), 1);
  EXPECT_THAT(err.str(), HasSubstr("junk.bytes: not a serialized ConfigPB.Table message"));
  err.str("");
  EXPECT_EQ(TableTool::RunDump(dir / "none.bytes", out, err), 1);
  EXPECT_THAT(err.str(), HasSubstr("none.bytes: cannot open the file"));
}

// Inputs are read only when they are regular files of bounded size: a device never ends, a
// FIFO waits for a writer, a directory reads as an empty table, a 2 GiB file overflows the
// parser's size.
TEST_F(TableToolTest, InputsThatAreNotBoundedRegularFilesAreRefused) {
  // Nothing ever opens the other end, so a tool that opened the FIFO before looking at its type
  // would hang this test instead of failing it.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  {
    std::ofstream big(dir / "big.bytes", std::ios::binary);  // sparse: takes no disk space
  }
  // The size is 2 * 2^30 = 2147483648, one more than a 32-bit int can hold, so the shift is done
  // in uintmax_t. The file has to exist before it can be resized, hence the stream above.
  fs::resize_file(dir / "big.bytes", uintmax_t{2} << 30);
  struct Case {
    fs::path file;
    const char* detail;
  };
  const Case cases[] = {
      {"/dev/zero", "a character device, not a regular file"},
      {dir / "fifo", "a FIFO, not a regular file"},
      {dir / "folder", "a directory, not a regular file"},
      {dir / "big.bytes", "2147483648 bytes, larger than the 16 MiB an input may have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    // The three commands must give the same reason word for word; only the command name in front
    // differs.
    const std::string line = c.file.string() + ": " + c.detail + "\n";
    err.str("");
    EXPECT_EQ(TableTool::RunCheck(c.file, out, err), 1);
    EXPECT_EQ(err.str(), "table check: " + line);
    err.str("");
    EXPECT_EQ(TableTool::RunDump(c.file, out, err), 1);
    EXPECT_EQ(err.str(), "table dump: " + line);
    err.str("");
    EXPECT_EQ(TableTool::RunCompile({c.file}, dir / "out.bytes", out, err), 1);
    EXPECT_EQ(err.str(), "table compile: " + line);
  }
  // `out` is never reset in the loop, so this covers all twelve runs: four inputs times three
  // commands.
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(fs::exists(dir / "out.bytes"));
}

// Protobuf's JSON parser takes a row list written as an object, or rows nested one list too
// deep, and drops the rows without a word; the tool refuses them, naming where.
TEST_F(TableToolTest, RowListsMustBeListsOfObjects) {
  struct Case {
    const char* json;
    const char* fault;  // null: parses
  };
  // A fault is located by kind, row index, field and element index, counted from zero: in
  // `[{"PosID": 1}, 2]` the bad row is AreaPos[1]. The last case gives the same fields in their
  // proper shapes, to show that the refusals don't also hit valid rows.
  const Case cases[] = {
      {R"({"AreaPos": {"PosID": 1}})", "AreaPos is an object; it must be a list of row objects"},
      {R"({"AreaPos": [[{"PosID": 1}]]})", "AreaPos[0] is a list; each row must be an object"},
      {R"({"AreaPos": [{"PosID": 1}, 2]})", "AreaPos[1] is a single value; each row must be"},
      {R"({"AreaPos": 3})", "AreaPos is a single value; it must be a list of row objects"},
      {R"({"AreaPos": [{"PosID": 1, "UnLockCost": {"kind": 0}}]})",
       "AreaPos[0].UnLockCost is an object; it must be a list of values"},
      {R"({"AreaPos": [{"PosID": 1, "OutXYZ": [[2, 5, 2]]}]})",
       "AreaPos[0].OutXYZ[0] is a list; it must be a single value"},
      {R"({"AreaPos": [{"PosID": [1]}]})", "AreaPos[0].PosID is a list; it must be a single"},
      {R"([{"AreaPos": []}])", "the file is a list; it must be an object"},
      {R"({"AreaPos": [{"PosID": 1, "UnLockCost": [0, 40], "OutXYZ": [2, 5, 2]}]})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    ConfigPB::Table table;
    std::string error;
    // The file name is only a label for the message; the text is passed directly and no such file
    // is written.
    const bool ok = TableTool::ParseJson(c.json, "AreaPos.json", &table, &error);
    if (!c.fault) {
      EXPECT_TRUE(ok) << error;
      // Success alone is not enough, because a parser that dropped the row would also report it.
      EXPECT_EQ(table.areapos_size(), 1);
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_THAT(error, HasSubstr(std::string("AreaPos.json: ") + c.fault));
  }
}

// The output is replaced by a new file, never written through: a FIFO, a link, a directory or
// one of the sources at that name is refused and left as it was.
TEST_F(TableToolTest, OutputThatIsNotANewOrRegularFileIsRefused) {
  const fs::path source = dir / "Player.json";
  const std::string json = R"({"Player": [{"Key": "InitMoney", "Value": "50"}]})";
  WriteText(source, json);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  WriteText(dir / "target.bytes", "kept");
  fs::create_symlink(dir / "target.bytes", dir / "link.bytes");
  fs::create_directory(dir / "folder");
  // A hard link is the same file under an unrelated name, and the "." path below is the same name
  // spelled differently. Comparing path text would miss both, so the tool has to recognise the
  // file itself.
  fs::create_hard_link(source, dir / "hard.json");
  struct Case {
    fs::path output;
    const char* detail;
  };
  const Case cases[] = {
      {dir / "fifo", "is a FIFO; the output must be a regular file or a new name"},
      {dir / "link.bytes", "is a symbolic link; the output must be"},
      {dir / "folder", "is a directory; the output must be"},
      {source, "is also an input; writing it would destroy the source"},
      {dir / "." / "Player.json", "is also an input"},
      {dir / "hard.json", "is also an input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output.string());
    err.str("");
    EXPECT_EQ(TableTool::RunCompile({source}, c.output, out, err), 1);
    const std::string line = err.str();
    // The message repeats the output path as the caller spelled it, including the "." form.
    EXPECT_THAT(line, StartsWith("table compile: " + c.output.string() + " " + c.detail));
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  }
  EXPECT_EQ(ReadText(source), json);
  // symlink_status looks at the entry itself. Together with the checks around it, this shows that
  // neither the FIFO nor the link was swapped for a regular file and that the link's target was
  // not written through.
  EXPECT_EQ(fs::symlink_status(dir / "fifo").type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_symlink(dir / "link.bytes"));
  EXPECT_EQ(ReadText(dir / "target.bytes"), "kept");

  // A regular file is replaced whole, and nothing is left beside it.
  WriteText(dir / "all.bytes", "old");
  // Counted after the old all.bytes exists, so replacing it leaves the number unchanged while a
  // leftover temporary file would raise it by one.
  const auto before = std::distance(fs::directory_iterator(dir.path()), {});
  err.str("");
  ASSERT_EQ(TableTool::RunCompile({source}, dir / "all.bytes", out, err), 0) << err.str();
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), before);
  ConfigPB::Table table;
  std::string error;
  ASSERT_TRUE(TableTool::ReadTableFile(dir / "all.bytes", &table, &error)) << error;
  EXPECT_EQ(table.player_size(), 1);
  // The new file must be readable by other users; one created with mode 0600 and moved into place
  // would fail here. The mask isolates that one permission bit.
  EXPECT_EQ(fs::status(dir / "all.bytes").permissions() & fs::perms::others_read,
            fs::perms::others_read);
}

// With a content root the check also runs the game's map-scene check: a table that lacks the
// row of a position on the map passes alone and is refused against the content.
TEST_F(TableToolTest, CheckAgainstTheContentRunsTheMapSceneCheck) {
  const fs::path content = datatabletest::SourceDir() / "content";
  std::string error;
  ASSERT_TRUE(TableTool::WriteTableFile(datatabletest::ShippedTable(), dir / "ok.bytes", &error));
  EXPECT_EQ(TableTool::RunCheck(dir / "ok.bytes", out, err, content), 0) << err.str();
  EXPECT_EQ(out.str(), "table ok; it fits the content\n");

  ConfigPB::Table table = datatabletest::ShippedTable();
  // Removes the row for position 1 while the map keeps the position, so table and scene no longer
  // agree.
  for (int i = 0; i < table.areapos_size(); ++i)
    if (table.areapos(i).posid() == 1) table.mutable_areapos()->DeleteSubrange(i, 1);
  ASSERT_TRUE(TableTool::WriteTableFile(table, dir / "bad.bytes", &error));
  out.str("");
  err.str("");
  EXPECT_EQ(TableTool::RunCheck(dir / "bad.bytes", out, err), 0) << err.str();
  // `err` is not reset after the run without content, so the exact comparison below also proves
  // that the passing run wrote nothing there. The message names the scene file, not the table.
  EXPECT_EQ(TableTool::RunCheck(dir / "bad.bytes", out, err, content), 1);
  EXPECT_EQ(err.str(), (content / "Scenes" / "Game.json").string() +
                           ": Map scene: position 1 of 'Map/Positions/Pos1_Area0goodsmachine1' "
                           "has no AreaPos row\n");

  err.str("");
  EXPECT_EQ(TableTool::RunCheck(dir / "ok.bytes", out, err, dir / "none"), 1);
  EXPECT_THAT(err.str(), HasSubstr("none: not a content directory"));
}

// The command the build runs, on the table the build wrote.
TEST(TableCommandTest, ShippedTableInTheBuildPassesTheCheck) {
  const fs::path binary = fs::path(STACKWORKS_BINARY_DIR) / "src" / "apps" / "stackworks";
  const fs::path table = fs::path(STACKWORKS_BINARY_DIR) / "content" / "DataTable" / "all.bytes";
  ASSERT_TRUE(fs::exists(binary)) << binary;
  ASSERT_TRUE(fs::exists(table)) << table << " (built by the content_tables target)";
  // The quotes keep paths with spaces in one piece. popen captures only standard output, so 2>&1
  // brings in the error stream too: a failure explains itself, and a stray warning breaks the
  // exact comparison.
  const std::string command =
      "\"" + binary.string() + "\" table check \"" + table.string() + "\" 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  // fgets stores at most 255 characters plus the terminator, so a longer line arrives in pieces
  // that the loop joins again.
  std::array<char, 256> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
  // pclose waits for the command to end and returns a wait status, not the exit code itself;
  // WEXITSTATUS extracts the code.
  const int status = pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_EQ(output, "table ok\n");
}

// The build's table against the build's content, as the build checks it.
TEST(TableCommandTest, ShippedTableFitsTheShippedContent) {
  const fs::path binary = fs::path(STACKWORKS_BINARY_DIR) / "src" / "apps" / "stackworks";
  const fs::path content = fs::path(STACKWORKS_BINARY_DIR) / "content";
  // If the program is absent, the shell's own message lands in the output and its nonzero exit
  // code fails the test.
  const std::string command = "\"" + binary.string() + "\" table check \"" +
                              (content / "DataTable" / "all.bytes").string() +
                              "\" --content-dir \"" + content.string() + "\" 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 256> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
  const int status = pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_EQ(output, "table ok; it fits the content\n");
}

}  // namespace
