/*
 * Checks decodeListingReply, which turns an HTTP text reply into a typed value, here a vector of
 * LanguagesResponse. The cases fix the order of checks: a non-200 status fails as a
 * ConnectionException even with no body, and an error envelope becomes an HttpException carrying
 * its text. A missing, blank or undecodable body becomes an UploadException, with a cause attached
 * only when decoding itself failed.
 */
#include "cli/commands/impl/listing/ListingReply.hpp"

#include "cli/models/LanguagesResponse.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cli::commands::impl::listing {
namespace listing_reply_test {

using models::LanguagesResponse;
using platform::http::TextResponse;

// A complete row; the tests below remove or break keys from it to reach the failure paths.
const char *const kRow = R"({"id":1,"isSource":true,"code":"en","name":"English","total":10,"review":1,)"
                         R"("current":9,"sourceChanged":2,"needImprovement":3,"published":true})";

std::vector<LanguagesResponse> decode(const TextResponse &reply) {
  return decodeListingReply<std::vector<LanguagesResponse>>(reply);
}

// Surrounding whitespace is trimmed before decoding, and an unknown key such as extra is ignored
// rather than rejected.
TEST(ListingReply, decodesTheTrimmedBodyIgnoringUndeclaredKeys) {
  const std::string body = std::string("\n  [") + kRow +
                           R"(, {"id":2,"isSource":false,"code":"de","name":"D",)"
                           R"("total":10,"review":0,"current":4,"sourceChanged":0,"needImprovement":0,)"
                           R"("published":false,"extra":[1,2]}])" +
                           " \n\t";
  const std::vector<LanguagesResponse> rows = decode({body, 200});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].code, "en");
  EXPECT_EQ(rows[0].needImprovement, 3);
  EXPECT_EQ(rows[1].current, 4);
  EXPECT_FALSE(rows[1].published);
}

TEST(ListingReply, aStatusOtherThan200IsAConnectionFailure) {
  EXPECT_THROW(decode({std::nullopt, 404}), exceptions::ConnectionException);
  EXPECT_THROW(decode({std::nullopt, 500}), exceptions::ConnectionException);
}

TEST(ListingReply, anErrorEnvelopeCarriesTheServiceText) {
  try {
    decode({"$@:||error||Project is locked", 200});
    FAIL() << "no exception";
  } catch (const exceptions::HttpException &failure) {
    EXPECT_STREQ(failure.what(), "Project is locked");
  }
}

// An absent body, an empty one and one made only of whitespace all count as no body, so no
// decoding error is attached as cause.
TEST(ListingReply, aReplyWithoutBodyIsInvalidWithoutCause) {
  for (const std::optional<std::string> &body :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>(" \n\t")}) {
    SCOPED_TRACE(body.value_or("(none)"));
    try {
      decode({body, 200});
      FAIL() << "no exception";
    } catch (const exceptions::UploadException &failure) {
      EXPECT_STREQ(failure.what(), "Validation data downloaded from the Parlento servers are invalid.");
      EXPECT_EQ(failure.cause(), nullptr);
    }
  }
}

TEST(ListingReply, aBodyThatDoesNotDecodeIsInvalidWithTheDecodingFailureAsCause) {
  // Removes the published key, so this row tests that a row lacking a declared field is rejected,
  // not defaulted.
  const std::string withoutPublished = std::string(kRow).replace(std::string(kRow).find(R"(,"published":true)"),
                                                                 std::string(R"(,"published":true)").size(), "");
  // Covered: truncated JSON, an object where an array is expected, text that is not JSON, a
  // missing key and an id of the wrong type.
  const std::string bodies[] = {"[{", "{}", "not json at all", "[" + withoutPublished + "]",
                                R"([{"id":"x","isSource":true}])"};
  for (const std::string &body : bodies) {
    SCOPED_TRACE(body);
    try {
      decode({body, 200});
      FAIL() << "no exception";
    } catch (const exceptions::UploadException &failure) {
      EXPECT_STREQ(failure.what(), "Validation data downloaded from the Parlento servers are invalid.");
      EXPECT_NE(failure.cause(), nullptr);
    }
  }
}

} // namespace listing_reply_test
} // namespace cli::commands::impl::listing
