/*
 * Checks how an option such as name=kind or name=stall:seconds becomes an entry of the fault
 * table, which entry a lookup picks, and how a listening address is split into host and port. The
 * parsers are called directly, with no server running. Each returns an empty result when it
 * refuses its input.
 */
#include "service/FaultTable.h"

#include <gtest/gtest.h>

#include "service/ListenAddress.h"

namespace service {
namespace {

TEST(FaultTableTest, ParsesCommandLineOptions) {
  struct Case {
    const char* option;
    const char* name;
    Fault::Kind kind;
    double seconds;
  };
  const Case cases[] = {
      {"api/Login/Version=status500", "api/Login/Version", Fault::Kind::Status500, 0},
      {"api/Data/SaveUserBlockData=notjson", "api/Data/SaveUserBlockData", Fault::Kind::NotJson, 0},
      {"*=close", "*", Fault::Kind::Close, 0},
      {"api/Login/Heart=stall:2.5", "api/Login/Heart", Fault::Kind::Stall, 2.5},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto parsed = FaultTable::ParseOption(c.option, error);
    ASSERT_TRUE(parsed) << c.option << ": " << error;
    EXPECT_EQ(parsed->first, c.name);
    EXPECT_EQ(parsed->second.kind, c.kind) << c.option;
    EXPECT_DOUBLE_EQ(parsed->second.seconds, c.seconds) << c.option;
  }
}

TEST(FaultTableTest, RefusesMalformedOptions) {
  // A stall needs a length above 0 that stays below 301, while close takes none, so close:3 is
  // refused. The error must quote the whole option.
  for (const char* option :
       {"api/Login/Version", "=close", "api/Login/Version=explode", "api/Login/Version=stall",
        "api/Login/Version=stall:0", "api/Login/Version=stall:-1", "api/Login/Version=stall:soon",
        "api/Login/Version=stall:301", "api/Login/Version=close:3"}) {
    std::string error;
    EXPECT_FALSE(FaultTable::ParseOption(option, error)) << option;
    EXPECT_NE(error.find(option), std::string::npos) << error;
  }
}

TEST(FaultTableTest, ExactNameWinsOverTheWildcardAndResetClearsAll) {
  FaultTable table;
  table.Set("*", Fault{Fault::Kind::NotJson, 0});
  table.Set("api/Login/Version", Fault{Fault::Kind::Close, 0});
  EXPECT_EQ(table.Find("api/Login/Version")->kind, Fault::Kind::Close);
  EXPECT_EQ(table.Find("api/Login/Heart")->kind, Fault::Kind::NotJson);
  // Heart had its fault from the wildcard alone, so removing that entry leaves it with none.
  table.Clear("*");
  EXPECT_FALSE(table.Find("api/Login/Heart"));
  table.Reset();
  EXPECT_FALSE(table.Find("api/Login/Version"));
}

TEST(ListenAddressTest, ParsesHostAndPort) {
  std::string error;
  auto v4 = ListenAddress::Parse("127.0.0.1:8402", error);
  ASSERT_TRUE(v4);
  EXPECT_EQ(v4->host, "127.0.0.1");
  EXPECT_EQ(v4->port, 8402);
  auto v6 = ListenAddress::Parse("[::1]:0", error);
  ASSERT_TRUE(v6);
  EXPECT_EQ(v6->host, "::1");
  // The host is kept bare; a URL needs the brackets to tell the address's colons from the port's.
  EXPECT_EQ(v6->UrlHost(), "[::1]");
  // 65536 is one past the largest port.
  for (const char* bad :
       {"127.0.0.1", ":8402", "127.0.0.1:", "127.0.0.1:65536", "::1:80", "localhost:http"}) {
    EXPECT_FALSE(ListenAddress::Parse(bad, error)) << bad;
  }
}

}  // namespace
}  // namespace service
