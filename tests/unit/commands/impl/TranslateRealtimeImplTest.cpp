/*
 * Tests TranslateRealtimeImpl in two modes. In text mode it translates one string and prints the
 * first translation raw. In input mode it reads a JSON file and prints one member per returned
 * key. Failures set their exit codes. The fixture gives each test a fresh temporary working
 * directory and one loopback server. The run helper captures standard output, so several runs in
 * one test add up their requests on the same server.
 */
#include "cli/commands/impl/TranslateRealtimeImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "support/LoopbackHttpServer.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace cli::commands::impl {
namespace translate_realtime_impl_test {

namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;

class TranslateRealtimeImplTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobalOptions();
    GLOBAL_USE_COLORS = false;
    wasBlank = false;
    ExceptionProcessor::exitCode = 0;
    std::string pattern = (fs::temp_directory_path() / "parlento-translate-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    GLOBAL_WORKING_DIR = root_.string();
  }
  // Also clears the exit code and the globals, so nothing leaks into the next test.
  void TearDown() override {
    resetGlobalOptions();
    ExceptionProcessor::exitCode = 0;
    fs::remove_all(root_);
  }

  // Runs one translation against `reply`; returns what it printed on standard output.
  // `reply` is queued only when given, so that a run that sends nothing leaves no reply behind.
  std::string run(const std::optional<LoopbackHttpServer::Reply> &reply, const std::string &text,
                  const std::string &input, bool compact = false, std::optional<std::string> fallback = std::nullopt) {
    if (reply) {
      server_.queue(*reply);
    }
    testing::internal::CaptureStdout();
    // These fixed arguments reach the request as from "en", to "cs", engine "parlentoAi", level
    // "full" and item key "text", as the first test's body shows. "WK" becomes the bearer token.
    TranslateRealtimeImpl(server_.url("/cli"), "parlento.json", "", "WK", "", "en", "cs", "parlentoAi", "full",
                          std::move(fallback), text, "text", input, "", compact)
        .process();
    return testing::internal::GetCapturedStdout();
  }

  fs::path root_;
  LoopbackHttpServer server_;
};

// The input file named here does not exist, yet the run succeeds, so a non-empty text is used
// instead of the file. Only the first item's translation is printed, with its quote left
// unescaped.
TEST_F(TranslateRealtimeImplTest, textModePrintsTheFirstTranslationRaw) {
  EXPECT_EQ(
      run(LoopbackHttpServer::Reply{200, R"({"result":true,"items":[{"key":"text","source":"x","translation":"a\"b"},)"
                                         R"({"key":"other","source":"y","translation":"ignored"}]})"},
          "Hello", "not-there.json", false, "google"),
      "a\"b\n");
  EXPECT_EQ(ExceptionProcessor::exitCode, 0);
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].target, "/cli/v2/translate");
  EXPECT_EQ(requests[0].header("Authorization"), "bearer WK");
  // Each optional item field is sent as an explicit null, and the fallback engine appears as
  // "fallback".
  EXPECT_EQ(requests[0].body,
            R"({"from":"en","to":"cs","items":[{"key":"text","source":"Hello","comment":null,"lengthLimit":null,)"
            R"("file":null,"conversation":null,"similar":null,"sharetm":null}],"engine":"parlentoAi","level":"full",)"
            R"("fallback":"google"})");
}

// A blank text (" ") or an empty text both fall back to the input file. Key "a" appears twice in
// the reply and the later "y" wins. The non-string translation [1] and key "b", which was not in
// the input, are still printed.
TEST_F(TranslateRealtimeImplTest, inputModePrintsOneMemberPerKey) {
  std::ofstream(root_ / "in.json") << R"([{"key":"a","source":1}])";
  const std::string reply = R"({"result":true,"items":[{"key":"a","source":1,"translation":"x"},)"
                            R"({"key":"b","source":1,"translation":[1]},{"key":"a","source":1,"translation":"y"}]})";
  EXPECT_EQ(run(LoopbackHttpServer::Reply{200, reply}, " ", "in.json"),
            "{\n    \"a\": \"y\",\n    \"b\": [\n        1\n    ]\n}\n");
  // The compact flag prints the same object on one line without indentation.
  EXPECT_EQ(run(LoopbackHttpServer::Reply{200, reply}, "", "in.json", true), "{\"a\":\"y\",\"b\":[1]}\n");
  EXPECT_EQ(ExceptionProcessor::exitCode, 0);
}

TEST_F(TranslateRealtimeImplTest, failuresSetTheirExitCodes) {
  struct Row {
    const char *name;
    std::optional<LoopbackHttpServer::Reply> reply;
    const char *input;
    int exitCode;
    std::size_t requests;
  };
  // A missing input file fails with 1 before any request. "result":false gives 1 and a 500 status
  // gives 60. An object as a translation gives 90, and so does a reply with no result member.
  const Row rows[] = {
      {"missing input", std::nullopt, "none.json", 1, 0},
      {"result false", LoopbackHttpServer::Reply{200, R"({"result":false})"}, "", 1, 1},
      {"status", LoopbackHttpServer::Reply{500, ""}, "", 60, 1},
      {"object translation",
       LoopbackHttpServer::Reply{200, R"({"result":true,"items":[{"key":"k","source":1,"translation":{}}]})"}, "", 90,
       1},
      {"no result", LoopbackHttpServer::Reply{200, R"({"items":[]})"}, "", 90, 1},
  };
  std::size_t sent = 0;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    ExceptionProcessor::exitCode = 0;
    // Rows that name an input file pass empty text so the file is used. The others pass "x" and an
    // empty input.
    const std::string printed = run(row.reply, *row.input ? "" : "x", row.input);
    EXPECT_EQ(ExceptionProcessor::exitCode, row.exitCode);
    // server_ lives for the whole test, so its request log accumulates and sent keeps the expected
    // running total.
    sent += row.requests;
    EXPECT_EQ(server_.requests().size(), sent);
    EXPECT_EQ(printed.rfind("\n", 0), 0U) << printed; // only the error line, after its blank line
  }
}

} // namespace translate_realtime_impl_test
} // namespace cli::commands::impl
