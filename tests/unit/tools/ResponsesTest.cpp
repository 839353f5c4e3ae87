#include "cli/tools/Responses.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "support/MessageText.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace cli::tools {
namespace responses_test {

using exceptions::ConnectionException;
using exceptions::HttpException;
using platform::Bytes;
using platform::http::BytesResponse;
using platform::http::TextResponse;
using Fields = std::vector<std::string>;

class ResponsesTest : public ::testing::Test {
protected:
  void SetUp() override { resetGlobalOptions(); }
  void TearDown() override { resetGlobalOptions(); }
};

std::string connectionMessage(std::int32_t status) {
  try {
    processHttpResponseCode(status);
  } catch (const ConnectionException &error) {
    return testing_support::messageText(error.message()).value_or("<no message>");
  }
  return "<returned>";
}

TEST_F(ResponsesTest, everyStatusButOkHasItsMessage) {
  const std::pair<std::int32_t, std::string> rows[] = {
      {400, "The request to the server has been malformed. Please contact us at support@parlento.example."},
      {401, "Authorization failed! Check your read and write keys."},
      {403, "Requested branch cannot be found."},
      {404, "Data cannot be found. Is your project/tag published?"},
      {409, "Another import process in progress. Please upload your data later. If this state persists, please "
            "contact us at support@parlento.example."},
      {426, "You are using too old version of Parlento CLI. Please update it."},
      {500, "Server error ocurred. Please contact us at support@parlento.example."},
      {524, "Request reached the time limit specified by CloudFlare. Please contact us at "
            "support@parlento.example for help."},
      {201, "Unknown response code 201 received from server. Please contact us at support@parlento.example."},
      {402, "Unknown response code 402 received from server. Please contact us at support@parlento.example."},
      {0, "Unknown response code 0 received from server. Please contact us at support@parlento.example."},
      {-1, "Unknown response code -1 received from server. Please contact us at support@parlento.example."},
  };
  for (const auto &[status, message] : rows) {
    SCOPED_TRACE(status);
    EXPECT_EQ(connectionMessage(status), message);
  }
  EXPECT_NO_THROW(processHttpResponseCode(200));
}

struct EnvelopeRow {
  std::optional<std::string> body;
  std::optional<Fields> fields;          // the result when the call returns
  std::optional<std::string> httpError;  // the HttpException's message when it raises one
  std::optional<std::string> unreadable; // the UnreadableReplyException's message of a malformed envelope
};

const std::string kNoStatusField = "The reply of the Parlento servers could not be read: it has no status field.";
const std::string kNoMessage =
    "The reply of the Parlento servers could not be read: it reports a failure without a message.";

const EnvelopeRow kEnvelopes[] = {
    {"$@:||ok_||First line||Second line", Fields{"First line", "Second line"}, {}, {}},
    {"$@:||ok_", Fields{}, {}, {}},
    {"$@:||ok_||", Fields{""}, {}, {}},
    {"$@:||ok_extra||a||||b", Fields{"a", "", "b"}, {}, {}},
    {"{\"json\":true}", Fields{}, {}, {}},
    {"", Fields{}, {}, {}},
    {"$@", Fields{}, {}, {}},
    {std::nullopt, Fields{}, {}, {}},
    {"$@ :||ok_||a", Fields{}, {}, {}},
    {"$@:||OK_x||a", {}, "a", {}},
    {"$@:||error||a||b", {}, "a", {}},
    {"$@:||ok||a", {}, "a", {}},
    {"$@:||error||", {}, "", {}},
    {"$@:||error||  spaced  ", {}, "  spaced  ", {}},
    // The service's message is its own composed text: its line breaks and tabs are layout and stay.
    {"$@:||error||Refused:\n\tline\t2\n", {}, "Refused:\n\tline\t2\n", {}},
    {"$@:", {}, {}, kNoStatusField},
    {"$@:||error", {}, {}, kNoMessage},
    {"$@:||OK_", {}, {}, kNoMessage},
};

// What a reader made of a reply, as one comparable text: its fields, or the failure it raised and its message.
template <class Read> std::string outcomeOf(Read read) {
  try {
    std::string fields = "fields:";
    for (const std::string &field : read()) {
      fields += "[" + field + "]";
    }
    return fields;
  } catch (const HttpException &error) {
    return "service error:" + testing_support::messageText(error.message()).value_or("<none>");
  } catch (const UnreadableReplyException &error) {
    return "unreadable:" + testing_support::messageText(error.message()).value_or("<none>");
  }
}

std::string expectedOutcome(const EnvelopeRow &row) {
  if (row.httpError) {
    return "service error:" + *row.httpError;
  }
  if (row.unreadable) {
    return "unreadable:" + *row.unreadable;
  }
  return outcomeOf([&] { return *row.fields; });
}

std::string describe(const std::optional<std::string> &body) { return body ? "'" + *body + "'" : "<absent>"; }

TEST_F(ResponsesTest, textEnvelopes) {
  for (const auto &row : kEnvelopes) {
    SCOPED_TRACE(describe(row.body));
    const TextResponse response{row.body, 200};
    EXPECT_EQ(outcomeOf([&] { return processHttpResponseData(response); }), expectedOutcome(row));
  }
}

// A malformed envelope is no success in either form: a byte reply that passed for one would be stored as data.
TEST_F(ResponsesTest, byteEnvelopesFollowTheTextRules) {
  for (const auto &row : kEnvelopes) {
    SCOPED_TRACE(describe(row.body));
    const BytesResponse response{row.body ? std::optional<Bytes>(platform::toBytes(*row.body)) : std::nullopt, 200};
    EXPECT_EQ(outcomeOf([&] { return processHttpResponseByteArray(response); }), expectedOutcome(row));
  }
}

TEST_F(ResponsesTest, theStatusIsCheckedBeforeTheEnvelope) {
  for (std::int32_t status : {201, 404, 500}) {
    SCOPED_TRACE(status);
    EXPECT_THROW(processHttpResponseData({"$@:||ok_||fine", status}), ConnectionException);
    EXPECT_THROW(processHttpResponseData({std::nullopt, status}), ConnectionException);
    EXPECT_THROW(processHttpResponseByteArray({platform::toBytes("$@:||ok_||fine"), status}), ConnectionException);
  }
}

TEST_F(ResponsesTest, bytesThatAreNoEnvelopeGiveTheEmptyList) {
  const Bytes bundle = {0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 0};
  EXPECT_EQ(processHttpResponseByteArray({bundle, 200}), Fields{});
  // An envelope mark followed by invalid UTF-8 is still an envelope.
  Bytes invalid = platform::toBytes("$@:||ok_||a");
  invalid.push_back(0xFF);
  EXPECT_EQ(processHttpResponseByteArray({invalid, 200}), Fields{"a\xEF\xBF\xBD"});
  Bytes failure = platform::toBytes("$@:||error||bad ");
  failure.push_back(0xC3);
  EXPECT_THROW(processHttpResponseByteArray({failure, 200}), HttpException);
}

// What the checks raise is printed once, where the run ends: they print nothing themselves.
TEST_F(ResponsesTest, theChecksPrintNothingEvenWithAllowExceptions) {
  for (bool allowExceptions : {false, true}) {
    SCOPED_TRACE(allowExceptions);
    GLOBAL_ALLOW_EXCEPTIONS = allowExceptions;
    testing::internal::CaptureStderr();
    EXPECT_THROW(processHttpResponseByteArray({std::nullopt, 404}), ConnectionException);
    EXPECT_THROW(processHttpResponseByteArray({platform::toBytes("$@:"), 200}), UnreadableReplyException);
    EXPECT_THROW(processHttpResponseData({std::nullopt, 404}), ConnectionException);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST_F(ResponsesTest, aReplyEndedAtItsLimitIsUnreadableWhereTheTextIsReadAndEmptyWhereBytesAre) {
  const std::string message = "The reply of the Parlento servers is larger than this client accepts; it was not read.";
  try {
    processHttpResponseData({"", 200, true});
    ADD_FAILURE() << "no UnreadableReplyException";
  } catch (const UnreadableReplyException &error) {
    EXPECT_EQ(testing_support::messageText(error.message()), message);
  }
  // A bundle reader finds the empty bytes unreadable; a caller that stores them checks first.
  const BytesResponse bytes{Bytes{}, 200, true};
  EXPECT_EQ(processHttpResponseByteArray(bytes), Fields{});
  EXPECT_THROW(requireWholeReply(bytes), UnreadableReplyException);
  EXPECT_NO_THROW(requireWholeReply(BytesResponse{Bytes{}, 200}));
  // The status still comes first.
  EXPECT_THROW(processHttpResponseData({std::nullopt, 404, true}), ConnectionException);
}

TEST_F(ResponsesTest, aRequestWithoutReplyIsAConnectionFailureCausedByTheTransportsReason) {
  const std::exception_ptr reason = std::make_exception_ptr(std::runtime_error("Couldn't connect to server"));
  const std::string message = "The connection to the Parlento servers has failed.";
  const std::function<void()> checks[] = {
      [&] {
        processHttpResponseData(TextResponse{std::nullopt, 500, false, reason});
      },
      [&] {
        processHttpResponseByteArray(BytesResponse{std::nullopt, 500, false, reason});
      },
      [&] {
        requireReply(TextResponse{std::nullopt, 500, false, reason});
      },
  };
  for (std::size_t index = 0; index < std::size(checks); ++index) {
    SCOPED_TRACE(index);
    try {
      checks[index]();
      ADD_FAILURE() << "no ConnectionException";
    } catch (const ConnectionException &error) {
      EXPECT_EQ(testing_support::messageText(error.message()), message);
      EXPECT_EQ(error.cause(), reason);
    }
  }
  // A reply with status 500 keeps the service's text and has no cause.
  try {
    requireReply(TextResponse{std::nullopt, 500});
    ADD_FAILURE() << "no ConnectionException";
  } catch (const ConnectionException &error) {
    EXPECT_EQ(testing_support::messageText(error.message()),
              "Server error ocurred. Please contact us at support@parlento.example.");
    EXPECT_EQ(error.cause(), nullptr);
  }
}

TEST_F(ResponsesTest, readersOfTheBodyThemselvesRefuseAReplyEndedAtItsLimit) {
  EXPECT_THROW(requireReply(TextResponse{"", 200, true}), UnreadableReplyException);
  EXPECT_THROW(requireReply(TextResponse{std::nullopt, 404, true}), ConnectionException);
  EXPECT_NO_THROW(requireReply(TextResponse{"{}", 200}));
}

} // namespace responses_test
} // namespace cli::tools
