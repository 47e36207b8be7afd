#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include <google/protobuf/util/message_differencer.h>

#include "ShippedTable.h"
#include "game/datatable/TableTool.h"
#include "support/TempDir.h"

using game::TableTool;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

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
  ASSERT_EQ(TableTool::RunDump(bytes, dumped, err), 0) << err.str();
  ConfigPB::Table fromDump;
  std::string error;
  ASSERT_TRUE(TableTool::ParseJson(dumped.str(), "dump", &fromDump, &error)) << error;

  const ConfigPB::Table compiled = datatabletest::ShippedTable();
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(fromDump, compiled));
  EXPECT_GT(fromDump.buff_size(), 0);
  // The file is exactly one serialized Table, no header or trailer.
  EXPECT_EQ(ReadText(bytes), compiled.SerializeAsString());
}

TEST_F(TableToolTest, FilesOfOneKindAreAppendedInOrder) {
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
    WriteText(good, R"({"ActiveLanguage": [{"Language": "English"}]})");
    const fs::path file = dir / c.name;
    if (c.json) WriteText(file, c.json);
    err.str("");
    EXPECT_EQ(TableTool::RunCompile({good, file}, dir / "out.bytes", out, err), 1);
    const std::string message = err.str();
    EXPECT_THAT(message, HasSubstr(file.string() + ": "));
    EXPECT_THAT(message, HasSubstr(c.detail));
    // Something from the parser follows the file name.
    EXPECT_GT(message.size(), std::string("table compile: ").size() + file.string().size() + 3);
    EXPECT_THAT(message, Not(HasSubstr("Good.json")));
  }
  EXPECT_FALSE(fs::exists(dir / "out.bytes"));
}

TEST_F(TableToolTest, CheckPrintsOneLinePerViolation) {
  ConfigPB::Table table = datatabletest::ShippedTable();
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
  WriteText(dir / "junk.bytes", "\xff\xff\xff\xff not a table");
  EXPECT_EQ(TableTool::RunCheck(dir / "junk.bytes", out, err), 1);
  EXPECT_THAT(err.str(), HasSubstr("junk.bytes: not a serialized ConfigPB.Table message"));
  err.str("");
  EXPECT_EQ(TableTool::RunDump(dir / "none.bytes", out, err), 1);
  EXPECT_THAT(err.str(), HasSubstr("none.bytes: cannot open the file"));
}

// The command the build runs, on the table the build wrote.
TEST(TableCommandTest, ShippedTableInTheBuildPassesTheCheck) {
  const fs::path binary = fs::path(STACKWORKS_BINARY_DIR) / "src" / "apps" / "stackworks";
  const fs::path table = fs::path(STACKWORKS_BINARY_DIR) / "content" / "DataTable" / "all.bytes";
  ASSERT_TRUE(fs::exists(binary)) << binary;
  ASSERT_TRUE(fs::exists(table)) << table << " (built by the content_tables target)";
  const std::string command =
      "\"" + binary.string() + "\" table check \"" + table.string() + "\" 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 256> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
  const int status = pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_EQ(output, "table ok\n");
}

}  // namespace
