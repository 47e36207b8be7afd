// Prices keep the text they were given.
#include "game/backend/Decimal.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The text must match exactly, the value only within floating-point tolerance. "4.90" shows why
// both are kept: the number 4.9 alone could not give back the trailing zero.
TEST(Decimal, KeepsItsTextAndReadsItsValue) {
  struct Case {
    const char* text;
    double value;
  };
  for (const Case& c : {Case{"4.90", 4.9}, Case{"1.00", 1.0}, Case{"0", 0.0}, Case{"-2.5", -2.5},
                        Case{"1234567.891", 1234567.891}}) {
    SCOPED_TRACE(c.text);
    const std::optional<game::Decimal> d = game::Decimal::Parse(c.text);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->Text(), c.text);
    EXPECT_DOUBLE_EQ(d->Value(), c.value);
  }
}

// Parse and the constructor must refuse the same texts, one with nullopt, the other by throwing.
// The last text is all digits, so only its length of 41 can rule it out.
TEST(Decimal, RefusesWhatIsNotAPlainDecimal) {
  for (const char* text : {"", "-", ".5", "5.", "1e3", " 1", "1 ", "+1", "nan", "inf", "1.2.3",
                           "0x10", "12345678901234567890123456789012345678901"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(game::Decimal::Parse(text), std::nullopt);
    EXPECT_THROW(game::Decimal{text}, std::invalid_argument);
  }
}

}  // namespace
