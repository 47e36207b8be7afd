/*
 * Holds game::Base64 to exact Base64 in both directions. Known pairs and prefixes of 0 to 256
 * bytes must encode to the expected size or text and decode back unchanged. Text that deviates
 * from an exact encoding must be refused, with an error that names the fault and, for a bad
 * character, its zero-based offset.
 */
#include "game/playerdata/Base64.h"

#include <gtest/gtest.h>

#include <string>

using game::Base64;

namespace {

struct Vector {
  std::string bytes;
  std::string text;
};

// RFC 4648, section 10, plus bytes that use the last two alphabet characters.
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xfb\xff\xbf", 3), "+/+/"},
    {std::string("\x00\x00", 2), "AAA="},
};

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  for (const Vector& v : kVectors) {
    EXPECT_EQ(Base64::Encode(v.bytes), v.text);
    // The old content shows that Decode replaces its output: the empty vector must leave an empty
    // string, not "left over".
    std::string decoded = "left over";
    std::string error;
    EXPECT_TRUE(Base64::Decode(v.text, decoded, &error)) << v.text << ": " << error;
    EXPECT_EQ(decoded, v.bytes) << v.text;
  }
}

TEST(Base64, EveryByteValueAndLengthRoundTrips) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  std::string text;
  std::string decoded;
  for (size_t len = 0; len <= bytes.size(); len += 1) {
    const std::string_view part(bytes.data(), len);
    Base64::EncodeInto(part, text);
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    ASSERT_EQ(text.size(), (len + 2) / 3 * 4);
    ASSERT_TRUE(Base64::Decode(text, decoded)) << len;
    ASSERT_EQ(decoded, part) << len;
  }
}

struct Rejected {
  const char* name;
  std::string text;
  const char* says;  // part of the error message
};

TEST(Base64, RefusesEveryTextThatIsNotAnExactEncoding) {
  // Padding bits must be zero: 'g' is 32 (100000) and ends one byte correctly in "Zg==", while 'h'
  // is 33 (100001) and leaves a stray bit.
  const Rejected cases[] = {
      {"length not a multiple of four", "Zm9vYg=", "not a multiple of 4"},
      {"padding left out", "Zm9vYg", "not a multiple of 4"},
      {"line break", "Zm9v\nYmFy", "not a multiple of 4"},
      {"line break in a whole quantum", "Zm9\nYmFy", "byte 0x0a at offset 3"},
      {"space", "Zm9v YmE", "byte 0x20 at offset 4"},
      {"URL-safe alphabet", "-_-_", "'-' at offset 0"},
      {"padding in the middle", "Zg==Zm8=", "'=' at offset 2"},
      {"three padding characters", "Z===", "'=' at offset 1"},
      {"only padding", "====", "'=' at offset 0"},
      {"stray bits after one byte", "Zh==", "non-zero padding bits"},
      {"stray bits after two bytes", "Zm9=", "non-zero padding bits"},
      {"non-ASCII byte", "Zm9\xc3", "byte 0xc3 at offset 3"},
      {"NUL byte", std::string("Zm\0v", 4), "byte 0x00 at offset 2"},
  };
  for (const Rejected& c : cases) {
    std::string out;
    std::string error;
    EXPECT_FALSE(Base64::Decode(c.text, out, &error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
