/*
 * Tests the upload step that posts a prepared bundle to a loopback HTTP server and prints what the
 * service answers. A fixture runs each transfer against one queued reply, captures stdout and
 * reduces any thrown exception to a short tag, so each case compares plain strings. Replies use
 * the `$@:||status||...` envelope, with fields split by `||`. The cases check the request the
 * transfer sends, the announcement, how the optional `RESULT:` counts and warnings are printed,
 * and which exception type each failing reply raises.
 */
#include "cli/commands/impl/upload/UploadTransfer.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "support/LoopbackHttpServer.hpp"
#include "support/MessageText.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace cli::commands::impl::upload {
namespace upload_transfer_test {

using exceptions::ConnectionException;
using exceptions::HttpException;
using exceptions::UploadException;
using testing_support::LoopbackHttpServer;

// The size is cut down to whole kilobytes, not rounded: 1535 gives "1 kB" and 12800 (12.5 kB)
// gives "12 kB". Anything under 1024 is shown in bytes. A blank branch such as " " adds no branch
// part.
TEST(UploadTransfer, announcesTheBundleSizeAndBranch) {
  struct Row {
    std::size_t size;
    const char *branch;
    const char *expected;
  };
  const Row rows[] = {{1024, "", "Uploading 1 kB..."},
                      {1023, "", "Uploading 1023 B..."},
                      {1535, " ", "Uploading 1 kB..."},
                      {2048, "", "Uploading 2 kB..."},
                      {12800, "feature", "Uploading 12 kB to branch `feature`..."},
                      {512, "", "Uploading 512 B..."}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(UploadTransfer::announcement(row.size, row.branch).str(), row.expected);
  }
}

// Global printer state is shared between tests. Each test resets the options, turns colours off
// and clears `wasBlank`, so every expected output starts from the same blank-line state, including
// its leading "\n".
class UploadTransferTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobalOptions();
    GLOBAL_USE_COLORS = false;
    wasBlank = false;
  }
  void TearDown() override { resetGlobalOptions(); }

  /// Runs the transfer of a 600-byte bundle; returns stdout and the name of the exception type thrown ("" for
  /// none).
  std::pair<std::string, std::string> run(const std::string &reply, bool quiet = false,
                                          ImportWait wait = ImportWait::Wait, const std::string &branch = "") {
    // Exactly one reply is queued, so any second request the transfer made would find nothing to
    // answer it.
    server.queue({200, reply});
    testing::internal::CaptureStdout();
    std::string thrown;
    try {
      // The second argument is the simulation flag. It is false here so a real request is sent;
      // `quiet` and `wait` come from the caller.
      UploadTransfer(server.url("/cli"), false, quiet, wait).upload("WK", branch, platform::ByteView(bundle));
    } catch (const HttpException &error) {
      thrown = "http:" + testing_support::messageText(error.message()).value_or("<none>");
    } catch (const ConnectionException &) {
      thrown = "connection";
    } catch (const UploadException &error) {
      // Only the presence of a cause is recorded, not its text.
      thrown = "upload:" + testing_support::messageText(error.message()).value_or("") +
               (error.cause() ? " (with cause)" : "");
    }
    return {testing::internal::GetCapturedStdout(), thrown};
  }

  LoopbackHttpServer server;
  // 600 bytes of value 7, so the request body must equal 600 `'\x07'` characters and the size
  // prints as "600 B".
  platform::Bytes bundle = platform::Bytes(600, 7);
};

TEST_F(UploadTransferTest, postsTheBundleWithTheWriteKeyAndWaitsForTheImport) {
  const auto [out, thrown] =
      run("$@:||ok_||https://app.example/projects/demo||RESULT:3,1,0", false, ImportWait::Wait, "dev");
  EXPECT_EQ(thrown, "");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  // Waiting for the import adds `waitForImport=true` and a percent-encoded `features` list asking
  // for the result line.
  EXPECT_EQ(requests[0].target, "/cli/v2?waitForImport=true&features=%7Cresult%7C");
  EXPECT_EQ(requests[0].header("Authorization"), "bearer WK");
  EXPECT_EQ(requests[0].header("X-Parlento-Branch"), "dev");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(requests[0].body, std::string(600, '\x07'));
  // The reply gives an absolute link on another host, yet the printed link uses the loopback
  // server's base URL with the reply's path.
  EXPECT_EQ(out, "\nUploading 600 B to branch `dev`...\n\n"
                 "Upload results: 3 added, 1 updated, 0 deprecated\n\n"
                 "Your app on Parlento: " +
                     server.url("/projects/demo") + "\n\n");
}

// `Async` drops the whole query string. The default empty branch means no branch header is sent at
// all, not an empty one.
TEST_F(UploadTransferTest, asyncPostsWithoutTheQueryAndPrintsTheNotice) {
  const auto [out, thrown] = run("$@:||ok_||/projects/demo", false, ImportWait::Async);
  EXPECT_EQ(thrown, "");
  EXPECT_EQ(server.requests().at(0).target, "/cli/v2");
  EXPECT_EQ(server.requests().at(0).header("X-Parlento-Branch"), std::nullopt);
  EXPECT_EQ(out, "\nUploading 600 B...\n\n"
                 "Your data has been uploaded to Parlento. It's scheduled for processing and will be imported soon.\n"
                 "You will be notified about the progress on the Parlento platform (through notifications).\n\n"
                 "Your app on Parlento: " +
                     server.url("/projects/demo") + "\n\n");
}

TEST_F(UploadTransferTest, printsTheImportResultByTable) {
  // The link keeps a host that is not the service's API host.
  const std::string link = "Your app on Parlento: " + server.url("/projects/p") + "\n\n";
  struct Row {
    const char *name;
    std::string reply;
    std::string out;
    std::string thrown;
  };
  // In `RESULT:a,b,c,used,limit` the usage line appears only when both counts are numbers and
  // `used` is not zero. If `used` exceeds `limit` it is set apart by a blank line with the
  // over-limit warning; otherwise it follows directly. With only two parts nothing but the link is
  // printed. Numbers are compared by value and printed without signs or leading zeros, so `-12`
  // against `-9` is within the limit. `-000` counts as zero, which hides the line. A fourth field
  // that is not `RESULT:` prints an import error and throws with an empty message. The `error`
  // status throws with its text and prints nothing.
  const Row rows[] = {
      {"over limit", "$@:||ok_||/projects/p||RESULT:3,1,0,150,100",
       "\nUpload results: 3 added, 1 updated, 0 deprecated\n\n"
       "Using 150 out of 100 source keys - running over limit, changes won't be published!\n\n" +
           link,
       ""},
      {"at the limit", "$@:||ok_||/projects/p||RESULT:3,1,0,100,100",
       "\nUpload results: 3 added, 1 updated, 0 deprecated\nUsing 100 out of 100 source keys\n\n" + link, ""},
      {"zero used", "$@:||ok_||/projects/p||RESULT:3,1,0,0,100",
       "\nUpload results: 3 added, 1 updated, 0 deprecated\n\n" + link, ""},
      {"limit not a number", "$@:||ok_||/projects/p||RESULT:3,1,0,5,x",
       "\nUpload results: 3 added, 1 updated, 0 deprecated\n\n" + link, ""},
      {"two parts only", "$@:||ok_||/projects/p||RESULT:3,1", "\n" + link, ""},
      // Counts are read in full whatever their size: none wraps to 0 and hides the line.
      {"used past 32 bits", "$@:||ok_||/projects/p||RESULT:3,1,0,2147483648,100",
       "\nUpload results: 3 added, 1 updated, 0 deprecated\n\n"
       "Using 2147483648 out of 100 source keys - running over limit, changes won't be published!\n\n" +
           link,
       ""},
      {"used past 64 bits", "$@:||ok_||/projects/p||RESULT:3,1,0,+00018446744073709551617,18446744073709551616",
       "\nUpload results: 3 added, 1 updated, 0 deprecated\n\n"
       "Using 18446744073709551617 out of 18446744073709551616 source keys - running over limit, changes won't be "
       "published!\n\n" +
           link,
       ""},
      {"limit past 32 bits", "$@:||ok_||/projects/p||RESULT:3,1,0,4294967296,4294967297",
       "\nUpload results: 3 added, 1 updated, 0 deprecated\nUsing 4294967296 out of 4294967297 source keys\n\n" + link,
       ""},
      {"leading zeros and signs", "$@:||ok_||/projects/p||RESULT:3,1,0,-12,-000",
       "\nUpload results: 3 added, 1 updated, 0 deprecated\n\n" + link, ""},
      {"negative counts", "$@:||ok_||/projects/p||RESULT:3,1,0,-12,-9",
       "\nUpload results: 3 added, 1 updated, 0 deprecated\nUsing -12 out of -9 source keys\n\n" + link, ""},
      {"warnings box", "$@:||ok_||/projects/p||RESULT:1,2,3||first\\nsecond line",
       "\nUpload results: 1 added, 2 updated, 3 deprecated\n\n" + link +
           "-----------\nfirst\nsecond line\n-----------\n\n",
       ""},
      {"import error", "$@:||ok_||/projects/p||Invalid XML on line 3",
       "\nIMPORT ERROR:\nInvalid XML on line 3\n\n" + link, "http:"},
      {"error envelope", "$@:||error||Quota exceeded", "", "http:Quota exceeded"},
      {"no envelope", "OK", "", "upload:The connection to the Parlento servers has failed."},
      {"empty reply", "", "", "upload:The connection to the Parlento servers has failed."},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // `SetUp` runs once for the whole table, so the blank-line state is cleared again for each
    // row.
    wasBlank = false;
    const auto [out, thrown] = run(row.reply, true);
    EXPECT_EQ(out, row.out);
    EXPECT_EQ(thrown, row.thrown);
  }
}

// A non-200 status is reported as a connection failure, even though the body is plain text.
TEST_F(UploadTransferTest, aFailedStatusIsAConnectionFailure) {
  server.queue({409, "conflict"});
  testing::internal::CaptureStdout();
  EXPECT_THROW(UploadTransfer(server.url("/cli"), false, false, ImportWait::Wait).upload("WK", "", bundle),
               ConnectionException);
  // The captured output is read only to end the capture; its contents are not checked.
  testing::internal::GetCapturedStdout();
}

// With the simulation flag set, no request reaches the server and nothing is printed, not even the
// announcement.
TEST_F(UploadTransferTest, simulationSendsAndPrintsNothing) {
  testing::internal::CaptureStdout();
  UploadTransfer(server.url("/cli"), true, false, ImportWait::Wait).upload("WK", "", bundle);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(server.requests().empty());
}

} // namespace upload_transfer_test
} // namespace cli::commands::impl::upload
