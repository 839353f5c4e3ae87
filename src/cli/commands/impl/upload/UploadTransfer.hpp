#pragma once

#include "cli/platform/Bytes.hpp"
#include "cli/platform/LineText.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace cli::commands::impl::upload {

/// Whether the upload waits for the service to import the bundle.
enum class ImportWait { Wait, Async };

/// Posts the finished bundle to the service with the write key and prints the import result.
class UploadTransfer {
public:
  /// `url` is the service endpoint.
  UploadTransfer(std::string url, bool simulate, bool quiet, ImportWait wait);

  /// Sends the bundle (nothing when simulating) and prints the result lines, the project link and the
  /// service's warnings. Throws ConnectionException (a status other than 200), HttpException (an error envelope;
  /// an import error, with an empty message, after printing it) or UploadException "The connection to the
  /// Parlento servers has failed." for any other failure.
  void upload(const std::string &writeKey, const std::string &branch, platform::ByteView bundle) const;

  /// "Uploading <size> to branch `<branch>`...": the size in whole kB from 1024 bytes on, else in B; the branch
  /// part only for a branch that is not blank.
  static platform::LineText announcement(std::size_t bundleSize, const std::string &branch);

private:
  void send(const std::string &writeKey, const std::string &branch, platform::ByteView bundle) const;
  void printResult(const std::vector<std::string> &fields) const;
  platform::LineText projectLink(const std::vector<std::string> &fields) const;

  std::string url_;
  bool simulate_;
  bool quiet_;
  ImportWait wait_;
};

} // namespace cli::commands::impl::upload
