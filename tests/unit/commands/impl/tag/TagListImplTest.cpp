/*
 * Checks TagListImpl. printTags renders tags as a two-column table between rulers, and the
 * fixture-based tests run the whole command against the loopback server, checking the request, the
 * output and the exit code. The printed helper calls printTags directly, with colours set as asked
 * and switched back on afterwards.
 */
#include "cli/commands/impl/TagListImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "support/ImplTestFixture.hpp"
#include "support/LoopbackHttpServer.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace cli::commands::impl {
namespace tag_list_impl_test {

using testing_support::LoopbackHttpServer;

// The ruler printed above and below the tag rows.
const std::string kRule(67, '-');

std::string printed(const std::vector<models::PublishTag> &tags, bool useColors = false) {
  // Cleared so that every capture starts the same way, whatever was printed before.
  wasBlank = false;
  GLOBAL_USE_COLORS = useColors;
  testing::internal::CaptureStdout();
  TagListImpl::printTags(tags);
  GLOBAL_USE_COLORS = true;
  return testing::internal::GetCapturedStdout();
}

class TagListImplTest : public testing_support::ImplTestFixture {
protected:
  // The list needs only the read key, so no write key is passed.
  std::string run(std::optional<std::string> readKey = "RK", std::optional<std::string> branch = std::nullopt) {
    return processed(TagListImpl(server.url("/cli"), "parlento.json", std::nullopt, std::nullopt, std::move(readKey),
                                 std::move(branch)));
  }
};

TEST(TagListImpl, padsNamesToTheColumnOfThePublishedHeading) {
  const std::string name39(39, 'n');
  const std::string name45(45, 'm');
  struct Row {
    const char *name;
    std::vector<models::PublishTag> tags;
    std::string rows;
  };
  const Row rows[] = {
      {"short and null",
       {{"1", "v1", "2024-05-01 10:00"}, {"2", "beta", std::nullopt}},
       "v1" + std::string(38, ' ') + "2024-05-01 10:00\nbeta" + std::string(36, ' ') + "not published yet\n"},
      {"38 characters", {{"1", std::string(38, 'x'), "p"}}, std::string(38, 'x') + "  p\n"},
      {"39 characters", {{"1", name39, "p"}}, name39 + " p\n"},
      {"45 characters", {{"1", name45, "p"}}, name45 + " p\n"},
      {"characters, not bytes", {{"1", "Ünïcödé", "p"}}, "Ünïcödé" + std::string(33, ' ') + "p\n"},
      {"a name's line feed and tab are shown, and padded as shown",
       {{"1", "a\tb\nDone.", "p\nDone."}},
       "a\\u0009b\\u000aDone." + std::string(21, ' ') + "p\\u000aDone.\n"},
      {"every other control character is padded as shown too",
       {{"1", "e\x1b[2J", "p"}, {"2", "d\x7f", "p"}, {"3", "c\xc2\x9b\x9b", "p"}, {"4", std::string("n\0", 2), "p"}},
       "e\\u001b[2J" + std::string(30, ' ') + "p\nd\\u007f" + std::string(33, ' ') + "p\nc\\u009b\\u009b" +
           std::string(27, ' ') + "p\nn\\u0000" + std::string(33, ' ') + "p\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(printed(row.tags),
              "\nTag" + std::string(37, ' ') + "Published\n" + kRule + "\n" + row.rows + kRule + "\n");
  }
  // An empty list prints only a notice, with no heading or rulers.
  EXPECT_EQ(printed({}), "\nNo tags found.\n");
}

// resetGlobalOptions restores the environment's colour choice, and the test is skipped if that
// yields no colour codes. The cyan code wraps the padded name cell, so the published value starts
// uncoloured.
TEST(TagListImpl, colouredRowsWrapTheNameOnly) {
  resetGlobalOptions();
  const Colors &c = colors();
  if (c.CYAN.empty()) {
    GTEST_SKIP() << "console colours are off in this environment";
  }
  const std::string out = printed({{"1", "v1", std::nullopt}}, true);
  EXPECT_NE(out.find(c.CYAN + c.BOLD + "v1" + std::string(38, ' ') + c.RESET + "not published yet\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(c.BOLD + "Tag" + std::string(37, ' ') + "Published" + c.RESET), std::string::npos) << out;
}

TEST_F(TagListImplTest, requestsTheListWithTheReadKeyAndPrintsIt) {
  // Surrounding whitespace, an unknown key and a null published value are all accepted.
  server.queue({200, "  [{\"id\":\"a\",\"name\":\"v1\",\"published\":null,\"extra\":1}]\n"});
  const std::string out = run("RK", "dev");
  ASSERT_EQ(server.requests().size(), 1u);
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/cli/v2/tags/list");
  EXPECT_EQ(request.header("Authorization"), "bearer RK");
  EXPECT_EQ(request.header("X-Parlento-Branch"), "dev");
  EXPECT_NE(out.find("Downloading data...\n\n"), std::string::npos) << out;
  EXPECT_NE(out.find("v1" + std::string(38, ' ') + "not published yet\n"), std::string::npos) << out;
  EXPECT_EQ(ExceptionProcessor::exitCode, 0);
}

// An error envelope gives exit code 1, a non-200 status 60, and a body that is not a list of tags
// 90, with the missing key named in the output. In no case is the table heading printed. Without a
// read key the code is 50 and no request is sent.
TEST_F(TagListImplTest, failuresByKind) {
  struct Row {
    const char *name;
    LoopbackHttpServer::Reply reply;
    int exitCode;
    const char *printed;
  };
  const Row rows[] = {
      {"error envelope", {200, "$@:||error||No such project"}, 1, "No such project"},
      {"status", {401, ""}, 60, ""},
      {"not a list of tags", {200, R"([{"id":"a","name":"v1"}])"}, 90, "published"},
      {"not JSON", {200, "<html>"}, 90, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    ExceptionProcessor::exitCode = 0;
    server.queue(row.reply);
    const std::string out = run();
    EXPECT_EQ(ExceptionProcessor::exitCode, row.exitCode) << out;
    EXPECT_NE(out.find(row.printed), std::string::npos) << out;
    EXPECT_EQ(out.find("Published"), std::string::npos) << out;
  }
  ExceptionProcessor::exitCode = 0;
  const std::size_t sent = server.requests().size();
  run(std::nullopt);
  EXPECT_EQ(ExceptionProcessor::exitCode, 50);
  EXPECT_EQ(server.requests().size(), sent);
}

} // namespace tag_list_impl_test
} // namespace cli::commands::impl
