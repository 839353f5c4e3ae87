#pragma once

#include "cli/commands/impl/download/PathVariables.hpp"
#include "cli/commands/impl/download/TargetGuard.hpp"
#include "cli/commands/impl/download/WriterPool.hpp"
#include "cli/config/Config.hpp"
#include "cli/models/DownloadFile.hpp"
#include "cli/models/DownloadResponse.hpp"
#include "cli/platform/io/MpFile.hpp"
#include "cli/platform/io/TmpFileReader.hpp"
#include "cli/validations/DownloadValidator.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli::commands::impl {

/// Downloads the project's translated files and writes them where the configuration's output rules say, with
/// the metadata files, the format conversions and the report of targets written more than once.
///
/// Every file it writes must lie inside the working directory or the download folder: a target that leads
/// elsewhere (through "..", an absolute name or a link) fails the download before anything is written for it.
/// Files are replaced as one step, so a failed write leaves the previous file in place.
class DownloadImpl {
public:
  /// Blank `keyFile`, `writeKey`, `readKey` and `branch` count as not given. `mostBytesWritten` is what one run
  /// may write in all, the metadata included and a record counted once for each file made from it: the most
  /// content a reply may hold (a lower one serves tests).
  DownloadImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey, std::string readKey,
               std::vector<std::string> groups, std::vector<std::string> params, std::string tag, std::string branch,
               bool quiet, bool simulate, bool failOnGroups,
               std::uint64_t mostBytesWritten = platform::io::kBundleMaxContentSize);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();

  /// The path variables of `file` followed by the -p parameters.
  download::Variables fileToVariables(const models::DownloadFile &file, std::string_view sourceLang) const;

private:
  struct Run;
  // Queues writing size bytes to target; past the limit of what one run writes throws the malformed-data failure.
  static void submit(Run &run, const std::string &target, std::uint64_t size,
                     platform::io::SafeFileWriter::Producer produce);

  void run();
  platform::Bytes fetch(const Run &run) const;
  void writeMetadataFiles(Run &run) const;
  void placeAll(Run &run, std::set<std::string> &reportedExcluded) const;
  void place(Run &run, const models::DownloadFile &file, const platform::helpers::BundleRecords &records,
             const std::vector<config::DownloadOutput> &rules) const;
  void processDownloadSet(Run &run, const platform::helpers::BundleRecords &records, std::int32_t appendId,
                          const std::map<std::string, std::string> &variables,
                          const std::vector<config::DownloadOutput> &rules) const;
  // The files of one service file that one conversion action takes: one conversion request.
  using ConversionSet = std::vector<const models::DownloadFile *>;
  // An action with its sets; equal actions share one.
  using ConversionSets = std::pair<const config::ConversionOutput *, std::vector<ConversionSet>>;
  enum class SkipLines { Print, Silent };
  // The conversion requests of the run in the order they are made; the lines on excluded languages are printed
  // only with SkipLines::Print.
  std::vector<ConversionSets> conversionSets(const Run &run, SkipLines lines) const;
  void requireSendableConversionIds(const Run &run) const;
  void convert(Run &run) const;

  std::string url_;
  std::string configFile_;
  std::optional<std::string> keysFile_;
  std::optional<std::string> writeKey_;
  std::optional<std::string> readKey_;
  std::vector<std::string> groups_;
  std::vector<std::string> params_;
  std::string tag_;
  std::optional<std::string> branch_;
  bool quiet_;
  bool simulate_;
  bool failOnGroups_;
  std::uint64_t mostBytesWritten_;
};

} // namespace cli::commands::impl
