#include "cli/tools/Polling.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/tools/json/JsonException.hpp"
#include "support/LoopbackHttpServer.hpp"
#include "support/MessageText.hpp"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

namespace cli::tools {
namespace polling_test {

using exceptions::ConnectionException;
using testing_support::LoopbackHttpServer;

const std::string kClear = "\r            \r";

std::string progress(std::string_view status) {
  return R"({"resultId":"op-1","status":")" + std::string(status) + R"(","processed":7,"errors":1,"extra":true})";
}

template <class Exception, class Call> std::string messageOf(Call call) {
  try {
    call();
  } catch (const Exception &error) {
    return testing_support::messageText(error.message()).value_or("<no message>");
  }
  return "<no exception>";
}

std::size_t count(const std::string &text, std::string_view part) {
  std::size_t found = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
    ++found;
  }
  return found;
}

class PollingTest : public ::testing::Test {
protected:
  void SetUp() override { resetGlobalOptions(); }
  void TearDown() override { resetGlobalOptions(); }

  LoopbackHttpServer server;
  std::string url = server.url("/cli");
};

TEST_F(PollingTest, pollsOnceASecondUntilFinishedWithTheSpinnerTurning) {
  if (!colors().useColors) {
    GTEST_SKIP() << "_PARLENTO_QUIET is set for this process";
  }
  server.queue({200, progress("running")});
  server.queue({200, progress("running")});
  server.queue({200, "  " + progress("finished") + "\n"});

  const auto start = std::chrono::steady_clock::now();
  testing::internal::CaptureStdout();
  models::ProgressResult result = pollForResult(url, "WK", "op-1");
  std::string drawn = testing::internal::GetCapturedStdout();
  const auto elapsed = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(result.status, "finished");
  EXPECT_EQ(result.processed, 7);
  EXPECT_EQ(result.errors, 1);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto &request : requests) {
    EXPECT_EQ(request.target, "/cli/v2/phrases/result/op-1");
    EXPECT_EQ(request.header("Authorization"), "bearer WK");
    EXPECT_FALSE(request.header("X-Parlento-Branch"));
  }
  EXPECT_GE(elapsed, std::chrono::milliseconds(2000));
  EXPECT_LT(elapsed, std::chrono::milliseconds(4000));

  // About ten frames per wait, the frame index running on across both waits, then the line cleared.
  const std::size_t frames = count(drawn, " Working...");
  EXPECT_GE(frames, 16u);
  EXPECT_LE(frames, 22u);
  std::string expected;
  for (std::size_t index = 0; index < frames; ++index) {
    expected += "\r" + std::string(SPINNER_FRAMES_UNICODE[index % 10]) + " Working...";
  }
  EXPECT_EQ(drawn, expected + kClear);
}

TEST_F(PollingTest, aFinishedFirstReplyReturnsAtOnce) {
  server.queue({200, progress("finished")});
  testing::internal::CaptureStdout();
  models::ProgressResult result = pollForResult(url, "WK", "op-1");
  std::string drawn = testing::internal::GetCapturedStdout();
  models::ProgressResult expected;
  expected.resultId = "op-1";
  expected.status = "finished";
  expected.processed = 7;
  expected.errors = 1;
  EXPECT_EQ(result, expected);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(drawn, colors().useColors ? kClear : "");
}

TEST_F(PollingTest, silentPollingDrawsNothingAndOtherCaseIsNotFinished) {
  server.queue({200, progress("Finished")});
  server.queue({200, progress("finished")});
  testing::internal::CaptureStdout();
  pollForResult(url, "WK", "op-1", PollOutput::Silent);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(PollingTest, failuresClearTheSpinnerLineFirst) {
  struct Row {
    std::vector<LoopbackHttpServer::Reply> replies;
    std::string message;
  };
  const Row rows[] = {
      {{{200, progress("unknown")}}, "Operation result not found or expired (id: op-1)"},
      {{{200, progress("running")}, {404, ""}}, "Data cannot be found. Is your project/tag published?"},
      {{{500, progress("finished")}}, "Server error ocurred. Please contact us at support@parlento.example."},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.message);
    LoopbackHttpServer target;
    for (const auto &reply : row.replies) {
      target.queue(reply);
    }
    testing::internal::CaptureStdout();
    std::string message = messageOf<ConnectionException>([&] { pollForResult(target.url(), "WK", "op-1"); });
    std::string drawn = testing::internal::GetCapturedStdout();
    EXPECT_EQ(message, row.message);
    if (colors().useColors) {
      EXPECT_TRUE(drawn.ends_with(kClear)) << drawn;
    }
    EXPECT_EQ(target.requests().size(), row.replies.size());
  }
}

TEST_F(PollingTest, aReplyThatIsNoProgressRecordFailsWithTheJsonError) {
  server.queue({200, R"({"status":"finished"})"});
  server.queue({200, "not json"});
  EXPECT_THROW(pollForResult(url, "WK", "op-1", PollOutput::Silent), json::JsonException);
  EXPECT_THROW(pollForResult(url, "WK", "op-1", PollOutput::Silent), json::JsonException);
}

TEST(PollingQuiet, withParlentoQuietNoSpinnerIsDrawn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process decides about colours afresh, with the variable set.
  EXPECT_EXIT(
      {
        ::setenv("_PARLENTO_QUIET", "", 1);
        LoopbackHttpServer target;
        target.queue({200, progress("running")});
        target.queue({200, progress("finished")});
        testing::internal::CaptureStdout();
        models::ProgressResult result = pollForResult(target.url(), "WK", "op-1");
        std::string drawn = testing::internal::GetCapturedStdout();
        std::fprintf(stderr, "drawn=[%s] requests=%zu", drawn.c_str(), target.requests().size());
        std::exit(drawn.empty() && result.status == "finished" && target.requests().size() == 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "drawn=\\[\\] requests=2");
}

TEST_F(PollingTest, resolveLanguageIdFindsTheExactCode) {
  const std::string languages =
      R"([{"id":3,"isSource":true,"code":"en","name":"English","total":1,"review":0,"current":1,"sourceChanged":0,"needImprovement":0,"published":true},)"
      R"({"id":-7,"isSource":false,"code":"de","name":"German","total":1,"review":0,"current":0,"sourceChanged":0,"needImprovement":0,"published":false,"more":1},)"
      R"({"id":12,"isSource":false,"code":"pt-BR","name":"Portuguese","total":1,"review":0,"current":0,"sourceChanged":0,"needImprovement":0,"published":false}])";
  server.setDefault({200, "\n " + languages + " \n"});
  EXPECT_EQ(resolveLanguageId(url, "WK", "de", ""), -7);
  EXPECT_EQ(resolveLanguageId(url, "WK", "pt-BR", "feature"), 12);
  for (const char *code : {"DE", "pt_BR", ""}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(messageOf<ConnectionException>([&] { resolveLanguageId(url, "WK", code, "  "); }),
              "Language '" + std::string(code) + "' not found in the project. Available languages: en, de, pt-BR");
  }
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].target, "/cli/v2/phrases/languages");
  EXPECT_EQ(requests[0].header("Authorization"), "bearer WK");
  EXPECT_FALSE(requests[0].header("X-Parlento-Branch"));
  EXPECT_EQ(requests[1].header("X-Parlento-Branch"), "feature");
  EXPECT_FALSE(requests[2].header("X-Parlento-Branch"));
}

TEST_F(PollingTest, resolveLanguageIdFailures) {
  server.queue({200, "[]"});
  EXPECT_EQ(messageOf<ConnectionException>([&] { resolveLanguageId(url, "WK", "de", ""); }),
            "Language 'de' not found in the project. Available languages: ");
  server.queue({401, ""});
  EXPECT_EQ(messageOf<ConnectionException>([&] { resolveLanguageId(url, "WK", "de", ""); }),
            "Authorization failed! Check your read and write keys.");
  server.queue({200, R"([{"id":1,"code":"de"}])"});
  EXPECT_THROW(resolveLanguageId(url, "WK", "de", ""), json::JsonException);
}

} // namespace polling_test
} // namespace cli::tools
