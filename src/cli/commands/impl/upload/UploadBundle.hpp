#pragma once

#include "cli/models/OutputFile.hpp"
#include "cli/models/UploadRequest.hpp"
#include "cli/platform/io/TmpFileWriter.hpp"
#include "cli/tools/JsonSettings.hpp"

#include <cstddef>
#include <vector>

namespace cli::commands::impl::upload {

/// Whether the bundle size limit applies.
enum class LimitCheck { Apply, Skip };

/// Builds the compressed upload bundle: record 0 is the request's JSON text, then one record per batch file
/// under its entry's `appendId`. Only the compressed form of a file is kept. A few threads read and compress the
/// files ahead while the bundle takes their records strictly in order, so the bundle and the failure reported (the
/// first failing file in order) are those of a sequential run.
class UploadBundle {
public:
  /// The largest bundle the service takes: 5 MiB, version and record headers included.
  static constexpr std::size_t kSizeLimit = 5'242'880;

  /// The JSON settings of the request text: compact, members equal to their defaults left out, nulls written.
  static const tools::JsonSettings &buildOutputData();

  /// Writes the request as record 0. Throws platform::io::MpIOException "Exception occurred while writing text
  /// data to temp file." with the failure as its cause.
  static void writeRequest(platform::io::TmpFileWriter &writer, const models::UploadRequest &request);

  /// Writes the file's bytes as the record of its entry's `appendId`. Throws platform::io::MpIOException
  /// "Cannot open file <path>." when it cannot be opened, and "Exception occurred while writing file <path> to
  /// temp file." with the failure as its cause when reading or writing fails.
  static void writeFile(platform::io::TmpFileWriter &writer, const models::OutputFile &file);

  /// The whole bundle of `request` and `files`, checked against the size limit unless it is skipped. The request
  /// is dropped as soon as its record is written, before the files are read. Throws
  /// what writeRequest and writeFile throw, UploadException with the size message for an oversized bundle, and
  /// platform::ThreadStartException when the threads that compress ahead cannot be started.
  static platform::io::TmpFileWriter build(models::UploadRequest request, const std::vector<models::OutputFile> &files,
                                           LimitCheck limitCheck);

  /// Throws UploadException with the size message when `size` is over the limit.
  static void checkSize(std::size_t size);
};

} // namespace cli::commands::impl::upload
