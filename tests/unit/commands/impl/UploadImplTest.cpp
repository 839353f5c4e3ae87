/*
 * Runs UploadImpl end to end. A temporary working directory holds two locale files and a
 * parlento.json written per test. A loopback server gets two verification replies and, where the
 * run gets that far, an upload reply. The tests check the printed progress, the exit codes and the
 * request count. postedRequest unpacks the bundle that was posted and parses its first record, so
 * tests can inspect which request fields UploadImpl sends or leaves out.
 */
#include "cli/commands/impl/UploadImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/platform/ThreadStart.hpp"
#include "cli/platform/io/TmpFileReader.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "support/LoopbackHttpServer.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <thread>

namespace cli::commands::impl {
namespace upload_impl_test {

namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;

// The second verification reply. Its projectUrl is what the success message appends to the server
// URL.
const char *const kProject = R"({"projectId":"p-1","projectUrl":"/projects/shop","baseLangId":1,"baseLang":"en",)"
                             R"("files":[]})";

// Only the UploadImpl arguments that the tests vary. The defaults give a plain, noisy,
// non-simulated, unforced upload.
struct Options {
  std::string appVersion;
  std::vector<std::string> groups;
  std::vector<std::string> params;
  std::string branch;
  bool quiet = false;
  bool simulate = false;
  bool force = false;
};

class UploadImplTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobalOptions();
    GLOBAL_USE_COLORS = false;
    wasBlank = false;
    ExceptionProcessor::exitCode = 0;
    std::string pattern = (fs::temp_directory_path() / "parlento-upload-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    GLOBAL_WORKING_DIR = root_.string();
    write("locales/en.json", R"({"a":"A"})");
    write("locales/de.json", R"({"a":"Ä"})");
  }
  void TearDown() override {
    resetGlobalOptions();
    ExceptionProcessor::exitCode = 0;
    // The directory is kept when the test failed, so its files can still be inspected.
    if (!HasFailure()) {
      fs::remove_all(root_);
    }
  }
  void write(const std::string &relative, const std::string &content) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << content;
  }
  void config(const std::string &upload) {
    // Every configuration carries readKey "rk" and writeKey "wk", with the given JSON as its
    // "upload" section.
    write("parlento.json", R"({"readKey":"rk","writeKey":"wk","upload":)" + upload + "}");
  }
  /// Runs the upload; returns stdout (stderr is left alone).
  std::string run(const Options &options = {}) {
    testing::internal::CaptureStdout();
    UploadImpl(server.url("/cli"), "parlento.json", "", "", "", options.appVersion, options.groups, options.params, "",
               options.branch, std::nullopt, options.quiet, options.simulate, options.force, false, false)
        .process();
    return testing::internal::GetCapturedStdout();
  }
  /// Record 0 of the posted bundle, parsed.
  tools::json::JsonElement postedRequest() {
    // Takes the last request, so it is meaningful only after a run that actually posted.
    const auto requests = server.requests();
    const auto &post = requests.back();
    platform::helpers::DataHolder holder;
    platform::io::TmpFileReader(holder).load(platform::asBytes(post.body));
    return tools::parse(*platform::io::TmpFileReader(holder).getFileAsString(0), tools::defaultJson());
  }
  // Queued before run(): the first two requests of a run take these in order, "OK" first and then
  // the project description.
  void answerVerification() {
    server.queue({200, "OK"});
    server.queue({200, kProject});
  }

  fs::path root_;
  LoopbackHttpServer server;
};

const char *const kJsonUpload =
    R"({"type":"json","files":[{"pattern":"locales/*.json","lang":"${autodetectLang}","path":"locales"}]})";

// The pattern matches both en.json and de.json, so two file entries are sent. "RESULT:2,0,0" is
// printed as 2 added, 0 updated, 0 deprecated, and the printed size equals the posted body's byte
// count.
TEST_F(UploadImplTest, uploadsTheBatchAndEndsWithDone) {
  config(kJsonUpload);
  answerVerification();
  server.queue({200, "$@:||ok_||/projects/shop||RESULT:2,0,0"});
  const std::string out = run();
  EXPECT_EQ(ExceptionProcessor::exitCode, 0);
  EXPECT_TRUE(out.ends_with("Verifying...\n\nValidating...\n\nUploading " +
                            std::to_string(server.requests().back().body.size()) +
                            " B...\n\nUpload results: 2 added, 0 updated, 0 deprecated\n\nYour app on Parlento: " +
                            server.url("/projects/shop") + "\n\nDone.\n"))
      << out;
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  // Only the upload itself is checked for the write key.
  EXPECT_EQ(requests[2].header("Authorization"), "bearer wk");

  const auto request = postedRequest();
  EXPECT_EQ(request.get("readKey")->content(), "rk");
  // A branch, deprecate or noSourceChanged setting that is absent leaves the field out of the
  // request entirely.
  EXPECT_EQ(request.get("branch"), nullptr);
  EXPECT_EQ(request.get("deprecate"), nullptr);
  EXPECT_EQ(request.get("noSourceChangedLangs"), nullptr);
  EXPECT_EQ(request.get("files")->items().size(), 2u);
  EXPECT_NE(request.get("config"), nullptr);
}

// "deprecate":"none" sends no deprecate field, and noSourceChanged true becomes ["all"]. A blank
// appVersion option falls back to the configured 4, and the branch goes both into the body and
// into the header.
TEST_F(UploadImplTest, requestFieldsFollowTheConfigurationAndOptions) {
  config(R"({"type":"json","deprecate":"none","noSourceChanged":true,"appVersion":4,)"
         R"("files":[{"pattern":"locales/en.json","lang":"en"}]})");
  answerVerification();
  server.queue({200, "$@:||ok_||/projects/shop"});
  Options options;
  options.appVersion = " ";
  options.branch = "feature";
  options.quiet = true;
  run(options);
  EXPECT_EQ(ExceptionProcessor::exitCode, 0);
  const auto request = postedRequest();
  EXPECT_EQ(request.get("branch")->content(), "feature");
  EXPECT_EQ(request.get("deprecate"), nullptr);
  EXPECT_EQ(request.get("appVersion")->asInt(), 4);
  ASSERT_NE(request.get("noSourceChangedLangs"), nullptr);
  EXPECT_EQ(request.get("noSourceChangedLangs")->items().at(0).content(), "all");
  EXPECT_EQ(server.requests().back().header("X-Parlento-Branch"), "feature");
}

// The probe throws as each compression thread is about to start. The run must end with exit 90 and
// the memory message after the two verification requests, without posting.
TEST_F(UploadImplTest, compressionThreadsThatCannotStartEndTheRunAsALocalFailure) {
  if (std::thread::hardware_concurrency() < 2) {
    GTEST_SKIP() << "the batch is compressed without threads here";
  }
  config(kJsonUpload);
  answerVerification();
  platform::THREAD_START_PROBE = [] { throw std::bad_alloc(); };
  const std::string out = run();
  // Cleared right after the run, so later tests start their threads normally.
  platform::THREAD_START_PROBE = nullptr;
  EXPECT_EQ(ExceptionProcessor::exitCode, 90);
  EXPECT_NE(out.find("The threads that compress the files to upload could not be started: not enough memory."),
            std::string::npos)
      << out;
  // Nothing was sent.
  EXPECT_EQ(server.requests().size(), 2u);
}

// The missing base folder gives exit 30 with no request, so the folder check comes before
// verification.
TEST_F(UploadImplTest, aMissingBaseFolderFailsBeforeAnyRequest) {
  config(R"({"folder":"absent","files":[{"pattern":"*.json"}]})");
  run();
  EXPECT_EQ(ExceptionProcessor::exitCode, 30);
  EXPECT_TRUE(server.requests().empty());
}

// Simulation still performs both verification requests but never posts, and it goes straight from
// Validating to Done.
TEST_F(UploadImplTest, simulationVerifiesButSendsNothing) {
  config(kJsonUpload);
  answerVerification();
  Options options;
  options.simulate = true;
  const std::string out = run(options);
  EXPECT_EQ(ExceptionProcessor::exitCode, 0);
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_TRUE(out.ends_with("Verifying...\n\nValidating...\n\nDone.\n")) << out;
}

// Uploading de.json without the source language fails validation with exit 71 after verification.
// With force, the second run verifies again and posts, which makes 5 requests, and prints the
// warning inside a 51-character '=' rule.
TEST_F(UploadImplTest, aFailedValidationStopsWithoutForceAndIsAnnouncedWithIt) {
  config(R"({"type":"json","files":[{"pattern":"locales/de.json","lang":"de"}]})");
  answerVerification();
  Options options;
  options.quiet = true;
  run(options);
  EXPECT_EQ(ExceptionProcessor::exitCode, 71);
  EXPECT_EQ(server.requests().size(), 2u);

  ExceptionProcessor::exitCode = 0;
  answerVerification();
  server.queue({200, "$@:||ok_||/projects/shop"});
  options.force = true;
  const std::string out = run(options);
  EXPECT_EQ(ExceptionProcessor::exitCode, 0);
  EXPECT_EQ(server.requests().size(), 5u);
  EXPECT_NE(out.find("You are attempting to upload a translation without source language"), std::string::npos);
  EXPECT_NE(out.find("\n" + std::string(51, '=') + "\n"), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with("Done.\n"));
}

TEST_F(UploadImplTest, parametersReachTheTemplates) {
  config(R"({"type":"json","files":[{"pattern":"locales/en.json","lang":"en","module":"${target}"}]})");
  answerVerification();
  Options options;
  // Split at the first colon only: parameter "target" gets the value "web:app", which ${target}
  // expands to.
  options.params = {"target:web:app"};
  options.simulate = true;
  const std::string out = run(options);
  EXPECT_EQ(ExceptionProcessor::exitCode, 0);
  EXPECT_NE(out.find("(file: file.json, lang: en, module: web:app, type: json)"), std::string::npos) << out;
}

} // namespace upload_impl_test
} // namespace cli::commands::impl
