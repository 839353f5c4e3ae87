#pragma once

#include "cli/config/Config.hpp"
#include "cli/models/DownloadResponse.hpp"
#include "cli/models/FoundFile.hpp"
#include "cli/models/OutputFile.hpp"
#include "cli/platform/io/MpFile.hpp"
#include "cli/platform/io/TmpFileWriter.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli::commands::impl {

/// The `upload` operation: collects the project's localizable files that the configuration's upload section
/// names, describes and checks them, verifies the batch with the service, and posts the compressed bundle.
class UploadImpl {
public:
  /// One value per option of the `upload` command; `url` is the service endpoint. Empty texts stand for options
  /// that were not given.
  UploadImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey, std::string readKey,
             std::string appVersion, std::vector<std::string> groups, std::vector<std::string> params,
             std::string project, std::string branch, std::optional<bool> skipLimitCheck, bool quiet, bool simulate,
             bool force, bool async, bool failOnGroups);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();

  /// The files that the configuration's inputs select below `baseFolder`, with the inputs that found them.
  std::vector<models::FoundFile> collectFiles(const config::Config &config,
                                              const platform::io::MpFile &baseFolder) const;
  /// Prints the parameters and one block per file; returns the batch.
  std::vector<models::OutputFile> preprocessFilesAndPrintInfo(const config::Config &config,
                                                              const platform::io::MpFile &baseFolder,
                                                              std::int32_t appVersion,
                                                              const std::vector<models::FoundFile> &found) const;
  /// Asks the service to verify the batch; returns the project's description.
  models::DownloadResponse performVerification(const config::Config &config, const std::string &branch,
                                               const std::vector<models::OutputFile> &files) const;
  /// Sends the bundle (nothing when simulating) and prints the import result.
  void performUpload(const config::Config &config, const std::string &branch,
                     const platform::io::TmpFileWriter &bundle) const;

private:
  void run();
  std::int32_t resolveAppVersion(const config::Config &config) const;
  void checkGroups(const config::Config &config) const;

  std::string url_;
  std::string configFile_;
  std::string keysFile_;
  std::string writeKey_;
  std::string readKey_;
  std::string appVersion_;
  std::vector<std::string> groups_;
  std::vector<std::string> params_;
  std::string project_;
  std::string branch_;
  std::optional<bool> skipLimitCheck_;
  bool quiet_;
  bool simulate_;
  bool force_;
  bool async_;
  bool failOnGroups_;
};

} // namespace cli::commands::impl
