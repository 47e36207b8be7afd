#include "engine/core/Format.h"

#include <gtest/gtest.h>

#include <string>

using engine::Format;

TEST(Format, PositionalPlaceholders) {
  EXPECT_EQ(Format("Not Config {0}:{1}", "Sound", 107), "Not Config Sound:107");
  EXPECT_EQ(Format("${0}", 1500), "$1500");
  EXPECT_EQ(Format("{1} before {0}", "b", "a"), "a before b");
  EXPECT_EQ(Format("{0}{0}", 7), "77");
  EXPECT_EQ(Format("no placeholders"), "no placeholders");
  EXPECT_EQ(Format("{{literal}} {0}", 1), "{literal} 1");
}

TEST(Format, MalformedRuntimeStringsYieldTheirRawText) {
  // Data-driven strings come from tables and scripts: a bad one must never throw.
  const std::string cases[] = {"{0", "}{0}", "{2}", "{x}", "{0:zz}", "{"};
  for (const std::string& pattern : cases) {
    std::string runtime = pattern;  // not a compile-time literal
    EXPECT_EQ(Format(runtime, 1, 2), pattern) << pattern;
  }
}
