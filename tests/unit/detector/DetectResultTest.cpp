/*
 * Checks DetectResult's text form, which shows each field in order with empty ones blank, and
 * checks that equality and hashing both take authoritative into account.
 */
#include "cli/detector/DetectResult.hpp"

#include <gtest/gtest.h>
#include <unordered_set>

namespace detect_result_test {

using cli::detector::DetectResult;

TEST(DetectResult, textFormEqualityAndHash) {
  const DetectResult result{"zh", "TW", "Hant", "lang/folder/x", "", true};
  EXPECT_EQ(toString(result),
            "DetectResult(language=zh, region=TW, script=Hant, path=lang/folder/x, file=, authoritative=true)");
  EXPECT_EQ(toString(DetectResult{}), "DetectResult(language=, region=, script=, path=, file=, authoritative=false)");
  DetectResult other = result;
  EXPECT_EQ(other, result);
  other.authoritative = false;
  EXPECT_NE(other, result);
  // Three inserts of two distinct values leave two elements, so hashing and equality agree on the
  // flipped flag.
  EXPECT_EQ((std::unordered_set<DetectResult>{result, other, result}).size(), 2U);
}

} // namespace detect_result_test
