/*
 * Checks which host strings and origins ServiceServer counts as loopback, by running one table
 * through both predicates and then trying origins the table cannot express.
 */
#include "service/ServiceServer.h"

#include <gtest/gtest.h>

namespace service {
namespace {

TEST(ServiceServerTest, LoopbackHostsAndOrigins) {
  struct Case {
    const char* host;
    bool loopback;
  };
  // Accepted hosts may differ in letter case, lie elsewhere in 127.x.x.x, or be a bracketed IPv6
  // address. A port must be non-empty, numeric and not overlong, and a loopback name as a mere
  // prefix does not count.
  const Case hosts[] = {
      {"localhost", true},
      {"LocalHost:8402", true},
      {"127.0.0.1", true},
      {"127.0.0.1:8402", true},
      {"127.255.0.9:1", true},
      {"[::1]", true},
      {"[::1]:8402", true},
      {"", false},
      {"::1", false},
      {"[127.0.0.1]", false},
      {"localhost:", false},
      {"localhost:84x2", false},
      {"localhost:1234567", false},
      {"localhost.evil.example", false},
      {"evil.example", false},
      {"127.0.0.1.evil.example", false},
      {"128.0.0.1", false},
      {"0.0.0.0:8402", false},
      {"[::2]:8402", false},
      {"localhost/path", false},
  };
  for (const Case& c : hosts) {
    EXPECT_EQ(ServiceServer::IsLoopbackHost(c.host), c.loopback) << c.host;
    EXPECT_EQ(ServiceServer::IsLoopbackOrigin(std::string("http://") + c.host), c.loopback)
        << c.host;
  }
  // The scheme is required and matched without regard to case; even a bare trailing slash
  // disqualifies an origin.
  EXPECT_TRUE(ServiceServer::IsLoopbackOrigin("HTTPS://localhost:8443"));
  EXPECT_FALSE(ServiceServer::IsLoopbackOrigin("null"));
  EXPECT_FALSE(ServiceServer::IsLoopbackOrigin("localhost"));
  EXPECT_FALSE(ServiceServer::IsLoopbackOrigin("file://localhost"));
  EXPECT_FALSE(ServiceServer::IsLoopbackOrigin("http://localhost:8402/"));
}

}  // namespace
}  // namespace service
