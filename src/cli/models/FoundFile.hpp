#pragma once

#include "cli/config/UploadInput.hpp"
#include "cli/models/SourceLink.hpp"
#include "cli/platform/io/MpFile.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace cli::models {

/// One file collected by the upload, with the upload file rule that found it. It has no JSON form. The file is
/// compared by identity (the same MpFile object), the rule by value.
struct FoundFile {
  std::shared_ptr<const platform::io::MpFile> file;
  config::UploadInput data;
  /// Whether the scan followed a link at the end of the file's path; no part of the comparison.
  SourceLink link = SourceLink::NotFollowed;

  friend bool operator==(const FoundFile &left, const FoundFile &right) {
    return left.file == right.file && left.data == right.data;
  }

  /// "FoundFile(file=<MpFile text form>, data=<UploadInput text form>)".
  std::string toString() const;
  /// 31 times an identity hash of the file object plus the hash of the rule.
  std::int32_t hashCode() const;
};

} // namespace cli::models
