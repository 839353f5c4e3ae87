#include "cli/commands/impl/DownloadImpl.hpp"

#include "cli/platform/io/TmpFileWriter.hpp"
#include "support/ImplTestFixture.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace cli::commands::impl {
namespace download_impl_test {

namespace fs = std::filesystem;

// One entry of the reply's head: the file data/<name> in German, made of record `appendId`.
std::string entry(const std::string &name, int appendId) {
  return R"({"appendId": )" + std::to_string(appendId) +
         R"(, "parlentoFileId": "f-de", "parlentoFile": "f", "parlentoSimple": true, "parlentoBaseFileId": "b",
            "parlentoCdnUri": "", "types": ["json"], "file": ")" +
         name + R"(", "path": "data", "library": "", "module": "", "buildType": "", "productFlavors": [],
            "groups": [], "language": "de", "region": "", "script": "", "langName": "Deutsch",
            "langNameEn": "German", "langRtl": false, "langParlentoId": 2, "langPluralJs": "n != 1"})";
}

std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DownloadImplTest : public testing_support::ImplTestFixture {};

// A reply may name one record from many entries: each file made from it counts against what a run may write, so
// a small reply cannot make the run write without end. The file that would pass the limit is not written, and
// the run ends as for malformed data.
TEST_F(DownloadImplTest, aRecordNamedBySeveralEntriesCountsEachTimeAgainstTheLimit) {
  const std::string content(1000, 'x');
  platform::io::TmpFileWriter bundle;
  bundle.writeData(R"({"projectId": "p", "projectUrl": "/projects/p", "projectCdnJson": "", "projectCdnJs": "",
                       "baseLangId": 1, "baseLang": "en", "files": [)" +
                       entry("big0.json", 1) + ", " + entry("big1.json", 1) + ", " + entry("big2.json", 1) + "]}",
                   0);
  bundle.writeData(content, 1);
  const std::string reply(reinterpret_cast<const char *>(bundle.bytes().data()), bundle.bytes().size());
  writeConfig(R"({"readKey": "RK", "download": {"files": [{"output": "${path}/${file}"}]}})");
  struct Row {
    const char *name;
    std::uint64_t limit;
    int exitCode;
    int written;
  };
  const Row rows[] = {
      {"three times the record", 3 * content.size(), 0, 3},
      {"one byte less", 3 * content.size() - 1, 40, 2},
      {"less than twice the record", 2 * content.size() - 1, 40, 1},
  };
  for (const bool quiet : {true, false}) {
    for (const Row &row : rows) {
      SCOPED_TRACE(std::string(row.name) + (quiet ? ", -q" : ", one by one"));
      fs::remove_all(root_ / "data");
      ExceptionProcessor::exitCode = 0;
      server.queue({200, reply});
      testing::internal::CaptureStderr();
      const std::string printed = processed(
          DownloadImpl(server.url("/cli"), "parlento.json", "", "", "", {}, {}, "", "", quiet, false, false, row.limit),
          false);
      const std::string said = printed + testing::internal::GetCapturedStderr();
      EXPECT_EQ(ExceptionProcessor::exitCode, row.exitCode) << said;
      EXPECT_EQ(said.find("Downloaded data cannot be read. The file is malformed.") != std::string::npos,
                row.exitCode != 0)
          << said;
      for (int index = 0; index < 3; ++index) {
        const fs::path file = root_ / "data" / ("big" + std::to_string(index) + ".json");
        EXPECT_EQ(fs::exists(file), index < row.written) << file;
        if (index < row.written) {
          EXPECT_EQ(readFile(file), content) << file;
        }
      }
    }
  }
}

} // namespace download_impl_test
} // namespace cli::commands::impl
