/*
 * Checks VInt::parse, which turns text into a 32-bit integer or nullopt. It accepts a sign,
 * leading zeros, surrounding whitespace when there is no sign, and an exponent whose result is
 * whole and in range (100e-2 gives 1; 0e99999999999 gives 0). It rejects fractions even when whole
 * ("2.0"), hex, trailing text, a bare sign or exponent, and values outside the int32 range
 * (2147483648 and 3e9).
 */
#include "cli/config/validation/VInt.hpp"

#include <gtest/gtest.h>

namespace v_int_test {

using cli::config::validation::VInt;

TEST(VInt, parseAcceptsWholeNumbersOnly) {
  struct Row {
    const char *text;
    std::optional<std::int32_t> expected;
  };
  // Both int32 limits are accepted; 2147483648 overflows by one and gives nullopt.
  const Row rows[] = {
      {"12", 12},
      {"-7", -7},
      {"+12", 12},
      {"1e3", 1000},
      {"1E+2", 100},
      {"100e-2", 1},
      {"0e99999999999", 0},
      {" 5\n", 5},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"3e9", std::nullopt},
      {"1e-1", std::nullopt},
      {"2.5", std::nullopt},
      {"2.0", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+ 1", std::nullopt},
      {" +1", std::nullopt},
      {"1e", std::nullopt},
      {"0x10", std::nullopt},
      {"12abc", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(VInt::parse(row.text), row.expected);
  }
}

} // namespace v_int_test
