#pragma once

#include "cli/config/UploadInput.hpp"
#include "cli/models/FoundFile.hpp"
#include "cli/platform/io/MpFile.hpp"

#include <memory>
#include <string>
#include <vector>

namespace cli::commands::impl::upload {

/// Collects the source files that the upload section's inputs select below the base folder.
class SourceFileCollector {
public:
  /// Walks the inputs that take part (no group, or a group among `groups`) in order and returns every file
  /// each of them selects, paired with that input, in collection order; a file selected by two inputs comes
  /// twice. Only regular files (after following links) are taken: anything missing or of another kind is skipped.
  /// Prints nothing. Throws platform::io::MpIOException when a folder listing cannot be read to its end.
  static std::vector<models::FoundFile> collectFiles(const std::vector<config::UploadInput> &inputs,
                                                     const std::vector<std::string> &groups,
                                                     const platform::io::MpFile &baseFolder);
};

} // namespace cli::commands::impl::upload
