/*
 * Tests FileListImpl in two ways. Its static helpers displayPath and printFiles are called
 * directly, with stdout captured and colours off, to pin the exact text. The whole command then
 * runs against a loopback server through the fixture, checking the request's read key and branch
 * header and how each kind of failure maps to an exit code. In every failure nothing of the list
 * is printed, and without a read key nothing is sent.
 */
#include "cli/commands/impl/FileListImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/Settings.hpp"
#include "support/ImplTestFixture.hpp"
#include "support/LoopbackHttpServer.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace cli::commands::impl {
namespace file_list_impl_test {

using testing_support::LoopbackHttpServer;

// The CDN notes printed once after a non-empty listing.
const char *const kNotes = "-----\n\nPlease note:\n"
                           " - data on CDN may be available with delays due to publishing and caching\n"
                           " - data on CDN may not be available for projects published too long ago\n"
                           " - CDN is paid feature; see Online Services in the Parlento marketplace\n";

// The sha id is always "sha", which the expected "[ID: sha]" lines rely on; the library is the
// first argument here.
models::ProjectFile file(std::string library, std::string path, std::string name, std::string zip = "") {
  return {"sha", 1, 2, std::move(path), std::move(library), std::move(name), std::move(zip)};
}

// The base that the printed ZIP links start with.
std::string cdn() { return std::string(settings::kCdnBaseUrl); }

std::string printed(const std::vector<models::ProjectFile> &files) {
  // Reset before capturing so the leading blank line is the same in every call.
  wasBlank = false;
  testing::internal::CaptureStdout();
  FileListImpl::printFiles(files);
  return testing::internal::GetCapturedStdout();
}

// A non-empty library is followed by ":" and the path by "/", even when the path is empty, as in
// "lib:/a.json". Only leading colons and slashes of the whole result are dropped: ":/" plus "//"
// plus "n" gives "n", and "/x" gives "x/a.json".
TEST(FileListImpl, displayPathDropsLeadingColonsAndSlashesOnly) {
  struct Row {
    models::ProjectFile file;
    const char *expected;
  };
  const Row rows[] = {
      {file("", "res/values", "strings.xml"), "res/values/strings.xml"},
      {file("", "", "a.json"), "a.json"},
      {file("lib", "", "a.json"), "lib:/a.json"},
      {file("", "/x", "a.json"), "x/a.json"},
      {file(":/", "//", "n"), "n"},
      {file("lib", "src", ""), "lib:src/"},
      {file("", "", ""), ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(FileListImpl::displayPath(row.file), row.expected);
  }
}

TEST(FileListImpl, printsEachFileAndTheCdnNotes) {
  // Colours off for plain text, then set back to on for the tests that follow.
  GLOBAL_USE_COLORS = false;
  // The first file has a ZIP link and prints it after the CDN base; the second has a blank ZIP
  // path, so no ZIP line is printed for it.
  const std::string out = printed({file("", "res/values", "strings.xml", "p/f.zip"), file("lib", "", "a.json", " ")});
  GLOBAL_USE_COLORS = true;
  EXPECT_EQ(out, "\n-----\n\nFile: res/values/strings.xml [ID: sha]\n - All files in ZIP on CDN: " + cdn() +
                     "p/f.zip\n\n"
                     "-----\n\nFile: lib:/a.json [ID: sha]\n\n" +
                     kNotes);
}

// An empty list prints a note of its own and not the CDN notes.
TEST(FileListImpl, anEmptyListPrintsOnlyTheNote) {
  GLOBAL_USE_COLORS = false;
  const std::string out = printed({});
  GLOBAL_USE_COLORS = true;
  EXPECT_EQ(out, "\nNo files found.\nPlease note that some files, such as those uploaded by Gradle plugin, cannot be "
                 "manipulated this way and are not listed.\n");
}

class FileListImplTest : public testing_support::ImplTestFixture {
protected:
  // The write key is always "WK"; only the read key, defaulting to "RK", and the branch vary.
  std::string run(std::optional<std::string> readKey = "RK", std::optional<std::string> branch = std::nullopt) {
    return processed(
        FileListImpl(server.url("/cli"), "parlento.json", std::nullopt, "WK", std::move(readKey), std::move(branch)));
  }
};

TEST_F(FileListImplTest, requestsTheListWithTheReadKey) {
  // The body is wrapped in newlines and carries an extra field, "more"; the list is still read.
  server.queue({200,
                "\n[{\"shaId\":\"s1\",\"pathId\":1,\"typeId\":2,\"path\":\"p\",\"library\":\"\",\"name\":\"n.json\","
                "\"zipCdnUri\":\"\",\"more\":true}]\n"});
  const std::string out = run("RK", "dev");
  ASSERT_EQ(server.requests().size(), 1u);
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/cli/v2/files/list");
  EXPECT_EQ(request.header("Authorization"), "bearer RK");
  EXPECT_EQ(request.header("X-Parlento-Branch"), "dev");
  // With an empty library and path "p", the file shows as "p/n.json".
  EXPECT_NE(out.find("Processing...\n\n-----\n\nFile: p/n.json [ID: s1]\n\n-----"), std::string::npos) << out;
  EXPECT_EQ(ExceptionProcessor::exitCode, 0);
}

TEST_F(FileListImplTest, failuresByKind) {
  struct Row {
    const char *name;
    LoopbackHttpServer::Reply reply;
    int exitCode;
    const char *printed;
  };
  // A pathId of 40000 and an object in place of a list both end with exit code 90; the first also
  // prints the bad number.
  const Row rows[] = {
      {"error envelope", {200, "$@:||error||Denied"}, 1, "Denied"},
      {"status", {403, ""}, 60, ""},
      {"pathId out of range",
       {200, R"([{"shaId":"s","pathId":40000,"typeId":1,"path":"","library":"","name":"n","zipCdnUri":""}])"},
       90,
       "40000"},
      {"an object, not a list", {200, "{}"}, 90, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    ExceptionProcessor::exitCode = 0;
    server.queue(row.reply);
    const std::string out = run();
    EXPECT_EQ(ExceptionProcessor::exitCode, row.exitCode) << out;
    EXPECT_NE(out.find(row.printed), std::string::npos) << out;
    // None of the failures prints a file or the empty-list note.
    EXPECT_EQ(out.find("File:"), std::string::npos) << out;
    EXPECT_EQ(out.find("No files found."), std::string::npos) << out;
  }
  ExceptionProcessor::exitCode = 0;
  // Without a read key the command ends with exit code 50 before "Processing..." and sends no
  // request.
  const std::size_t sent = server.requests().size();
  const std::string out = run(std::nullopt);
  EXPECT_EQ(ExceptionProcessor::exitCode, 50);
  EXPECT_EQ(out.find("Processing..."), std::string::npos) << out;
  EXPECT_EQ(server.requests().size(), sent);
}

} // namespace file_list_impl_test
} // namespace cli::commands::impl
