/*
 * Pins down the request signature: which text is formed from a set of fields, how it is digested
 * with the key, and which signs are accepted. TextToSign is tested on its own for order, empty
 * values and the Sign field, so a wrong digest can be traced to the text or to the hashing. The
 * final test closes the circle by feeding Sign's result and altered forms of it to Verify.
 */
#include "service/RequestSigner.h"

#include <gtest/gtest.h>

namespace service {
namespace {

constexpr const char* kKey = "00112233445566778899aabbccddeeff";

TEST(RequestSignerTest, HeartbeatExampleSignsValuesInKeyOrderThenKey) {
  const FormFields fields = {{"UserId", "abc"},
                             {"IntervalSeond", "60"},
                             {"BossId", "84933"},
                             {"UID", "abc"},
                             {"AppVersion", "123"}};
  // In key order the values are 123, 84933, 60, abc and abc, whatever order the fields are listed
  // in.
  EXPECT_EQ(RequestSigner::TextToSign(fields), "1238493360abcabc");
  // MD5 of "1238493360abcabc" followed by the key, computed independently.
  EXPECT_EQ(RequestSigner(kKey).Sign(fields), "c7653cb5b82754588dd7784d08c9ce03");
}

TEST(RequestSignerTest, Md5MatchesKnownDigests) {
  EXPECT_EQ(RequestSigner::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(RequestSigner::Md5Hex("The quick brown fox jumps over the lazy dog"),
            "9e107d9d372bb6826bd81d3542a419d6");
}

// Byte-wise order puts upper case before '_' before lower case, a prefix before its
// extensions, and UTF-8 (bytes >= 0x80) after all ASCII; a culture-aware order would not.
TEST(RequestSignerTest, KeysAreOrderedByteWise) {
  const FormFields fields = {{"b", "4"},  {"B", "1"},        {"_", "2"}, {"a", "3"}, {"ab", "6"},
                             {"a_", "5"}, {"\xc3\xa9", "8"}, {"z", "7"}, {"A", "0"}};
  // The keys sort as A, B, _, a, a_, ab, b, z and é. "a_" precedes "ab" because '_' is 0x5f and
  // 'b' is 0x62.
  EXPECT_EQ(RequestSigner::TextToSign(fields), "012356478");
}

TEST(RequestSignerTest, EmptyValuesAddNothingButSignFieldIsLeftOut) {
  const FormFields withEmpty = {{"A", "x"}, {"B", ""}, {"C", "y"}};
  // An empty value leaves no trace, so the text is the same as if B were absent.
  EXPECT_EQ(RequestSigner::TextToSign(withEmpty), "xy");
  FormFields signedFields = withEmpty;
  signedFields["Sign"] = "whatever";
  // Sign must be skipped, or a received form could not be checked against the sign it carries.
  EXPECT_EQ(RequestSigner::TextToSign(signedFields), "xy");
}

TEST(RequestSignerTest, VerifyAcceptsOnlyTheExactSignature) {
  const RequestSigner signer(kKey);
  FormFields fields = {{"UserId", "u1"}, {"Keys", "Gold,Level"}};
  const std::string sign = signer.Sign(fields);

  struct Case {
    const char* what;
    std::optional<std::string> sign;
    bool accepted;
  };
  std::string upper = sign;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A missing sign leaves the field out, while an empty one sends it without content; both are
  // refused. The changed digit is picked to differ from the original whatever that was.
  const Case cases[] = {
      {"exact", sign, true},
      {"missing", std::nullopt, false},
      {"empty", std::string(), false},
      {"upper case hex", upper, false},
      {"one digit changed", sign.substr(0, 31) + (sign[31] == '0' ? "1" : "0"), false},
      {"signed with another key", RequestSigner("ffeeddccbbaa99887766554433221100").Sign(fields),
       false},
  };
  for (const Case& c : cases) {
    FormFields sent = fields;
    if (c.sign) sent["Sign"] = *c.sign;
    EXPECT_EQ(signer.Verify(sent), c.accepted) << c.what;
  }

  FormFields tampered = fields;
  tampered["Sign"] = sign;
  tampered["UserId"] = "u2";
  EXPECT_FALSE(signer.Verify(tampered)) << "a changed value";
}

}  // namespace
}  // namespace service
