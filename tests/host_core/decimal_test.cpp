// The one reading of decimal integers: what is a number, what is too big, what is junk.
#include "hosts/core/config/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace host {
namespace {

// Reads each text into a signed and an unsigned 64-bit integer. A minus is well formed for both,
// so the unsigned reading calls even "-0" out of range rather than no number. 9223372036854775808
// is one past INT64_MAX and fits only the unsigned type; 18446744073709551616 is one past
// UINT64_MAX and fits neither.
TEST(Decimal, OnlyDigitsWithAnOptionalMinusAreNumbers) {
  struct Case {
    std::string_view text;
    Decimal signed_result;
    // Compared only when signed_result is kOk; the 0 in the other rows is a filler.
    int64_t signed_value;
    Decimal unsigned_result;
  };
  const Case cases[] = {
      {"0", Decimal::kOk, 0, Decimal::kOk},
      {"42", Decimal::kOk, 42, Decimal::kOk},
      {"-42", Decimal::kOk, -42, Decimal::kOutOfRange},
      {"-0", Decimal::kOk, 0, Decimal::kOutOfRange},
      {"007", Decimal::kOk, 7, Decimal::kOk},
      {"9223372036854775807", Decimal::kOk, INT64_MAX, Decimal::kOk},
      {"-9223372036854775808", Decimal::kOk, INT64_MIN, Decimal::kOutOfRange},
      {"9223372036854775808", Decimal::kOutOfRange, 0, Decimal::kOk},
      {"18446744073709551616", Decimal::kOutOfRange, 0, Decimal::kOutOfRange},
      {"", Decimal::kNotDecimal, 0, Decimal::kNotDecimal},
      {"-", Decimal::kNotDecimal, 0, Decimal::kNotDecimal},
      {"+5", Decimal::kNotDecimal, 0, Decimal::kNotDecimal},
      {" 5", Decimal::kNotDecimal, 0, Decimal::kNotDecimal},
      {"5 ", Decimal::kNotDecimal, 0, Decimal::kNotDecimal},
      {"0x10", Decimal::kNotDecimal, 0, Decimal::kNotDecimal},
      {"--5", Decimal::kNotDecimal, 0, Decimal::kNotDecimal},
      {"1e3", Decimal::kNotDecimal, 0, Decimal::kNotDecimal},
  };
  for (const Case& c : cases) {
    // A value that is in no row, so a failed reading that wrote to its output anyway would show.
    int64_t signed_value = 12345;
    EXPECT_EQ(parse_decimal(c.text, &signed_value), c.signed_result) << "'" << c.text << "'";
    EXPECT_EQ(signed_value, c.signed_result == Decimal::kOk ? c.signed_value : 12345)
        << "'" << c.text << "': set only when read";
    uint64_t unsigned_value = 0;
    EXPECT_EQ(parse_decimal(c.text, &unsigned_value), c.unsigned_result) << "'" << c.text << "'";
  }
}

// The limits follow from the type of the output, without a range being passed in. For int16_t the
// two ends differ by one in size: 32768 is refused while -32768 is read.
TEST(Decimal, TheRangeIsTheTypes) {
  int16_t narrow = 0;
  EXPECT_EQ(parse_decimal(std::string_view("32767"), &narrow), Decimal::kOk);
  EXPECT_EQ(narrow, 32767);
  EXPECT_EQ(parse_decimal(std::string_view("32768"), &narrow), Decimal::kOutOfRange);
  EXPECT_EQ(parse_decimal(std::string_view("-32768"), &narrow), Decimal::kOk);
  EXPECT_EQ(narrow, -32768);
  uint8_t byte = 0;
  EXPECT_EQ(parse_decimal(std::string_view("256"), &byte), Decimal::kOutOfRange);
}

}  // namespace
}  // namespace host
