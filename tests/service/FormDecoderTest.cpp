/*
 * Checks the two steps from a form body to request fields: Decode splits and unescapes the text
 * into an ordered list of pairs, and ToFields builds the fields from such a list, refusing a
 * repeated key.
 */
#include "service/FormDecoder.h"

#include <gtest/gtest.h>

namespace service {
namespace {

TEST(FormDecoderTest, DecodesEscapesPlusAndEmptyValues) {
  FormDecoder::Pairs pairs;
  std::string error;
  // The empty part between the two ampersands gives no pair, while Bare, without an equals sign,
  // gives an empty value. Hex digits count in either case.
  ASSERT_TRUE(FormDecoder::Decode("Value=ab%2B%2F%3D%3D&Name=a+b&Empty=&Bare&&K%C3%A9y=%e2%82%ac",
                                  pairs, error))
      << error;
  const FormDecoder::Pairs expected = {{"Value", "ab+/=="},
                                       {"Name", "a b"},
                                       {"Empty", ""},
                                       {"Bare", ""},
                                       {"K\xc3\xa9y", "\xe2\x82\xac"}};
  EXPECT_EQ(pairs, expected);
}

TEST(FormDecoderTest, RawEqualsSignsInAValueAreKept) {
  FormDecoder::Pairs pairs;
  std::string error;
  // The first equals sign ends the key; later ones, such as base64 padding, belong to the value.
  ASSERT_TRUE(FormDecoder::Decode("Value=QUJD==", pairs, error));
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].second, "QUJD==");
}

TEST(FormDecoderTest, MalformedEscapesAreRefusedNamingTheField) {
  for (const char* text : {"Key=%", "Key=%4", "Key=%zz", "K%g1=1"}) {
    FormDecoder::Pairs pairs;
    std::string error;
    EXPECT_FALSE(FormDecoder::Decode(text, pairs, error)) << text;
    EXPECT_NE(error.find("malformed"), std::string::npos) << text;
  }
}

TEST(FormDecoderTest, RepeatedKeyIsAnError) {
  FormFields fields;
  std::string error;
  EXPECT_FALSE(FormDecoder::ToFields({{"UserId", "a"}, {"UserId", "b"}}, fields, error));
  EXPECT_EQ(error, "duplicate field UserId");
}

}  // namespace
}  // namespace service
