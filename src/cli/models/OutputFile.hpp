#pragma once

#include "cli/models/SourceLink.hpp"
#include "cli/models/UploadFile.hpp"
#include "cli/platform/io/MpFile.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace cli::models {

/// A file of the upload batch with its entry in the request; in memory only. `file` is shared with the found
/// file it came from and is compared by identity: two distinct objects for the same path are different files.
struct OutputFile {
  std::shared_ptr<const platform::io::MpFile> file;
  UploadFile data;
  /// Whether the scan followed a link at the end of the file's path; no part of the comparison.
  SourceLink link = SourceLink::NotFollowed;

  friend bool operator==(const OutputFile &left, const OutputFile &right) {
    return left.file == right.file && left.data == right.data;
  }
  /// Combines the file object's identity with the entry's hash.
  std::int32_t hash() const;
  /// "OutputFile(file=<the file's text form>, data=<the entry's text form>)".
  std::string toString() const;
};

} // namespace cli::models

template <> struct std::hash<cli::models::OutputFile> {
  std::size_t operator()(const cli::models::OutputFile &value) const noexcept {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(value.hash()));
  }
};
