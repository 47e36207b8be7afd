#include "service/LogText.h"

#include <gtest/gtest.h>

namespace service {
namespace {

TEST(LogTextTest, ControlCharactersBecomeEscapesAndEverythingElseStays) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain text, ünïcode & symbols: <>\"'", "plain text, ünïcode & symbols: <>\"'"},
      {"line\nforged", R"(line\nforged)"},
      {"cr\rlf\r\n", R"(cr\rlf\r\n)"},
      {"tab\there", R"(tab\there)"},
      {std::string("nul\0byte", 8), R"(nul\x00byte)"},
      {"\x1b[31mred\x1b[0m", R"(\x1b[31mred\x1b[0m)"},
      {"bell\a back\b del\x7f unit\x1f", R"(bell\x07 back\x08 del\x7f unit\x1f)"},
      // A backslash is doubled, so a logged "\n" cannot pass for an escaped line break.
      {R"(already \n escaped)", R"(already \\n escaped)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LogText(c.in), c.out) << c.out;
}

}  // namespace
}  // namespace service
