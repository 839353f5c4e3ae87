#pragma once

#include "cli/config/Config.hpp"
#include "cli/detector/DetectResult.hpp"
#include "cli/models/FoundFile.hpp"
#include "cli/models/OutputFile.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/io/MpFile.hpp"
#include "cli/transforms/Transformer.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cli::commands::impl::upload {

/// Turns the collected files into the batch: prints the upload's parameters, works out each file's language
/// from its path and name, evaluates the file rule's conditions and properties through a transformer of
/// direction "upload", prints one information line per file, checks the entry and numbers the accepted files
/// 1, 2, 3, ... by `appendId`.
class UploadFilePreparer {
public:
  /// `groups` are the command's GROUPS, `params` its `-p` texts.
  UploadFilePreparer(bool quiet, bool force, std::vector<std::string> groups, std::vector<std::string> params);

  /// The batch of `found` in collection order; skipped files leave no entry. Throws NothingToUploadException
  /// when `found` is empty, UploadException for a failed property or entry check, and the transformation and
  /// condition exceptions of the evaluation.
  std::vector<models::OutputFile> preprocessFilesAndPrintInfo(const config::Config &config,
                                                              const platform::io::MpFile &baseFolder,
                                                              std::int32_t appVersion,
                                                              const std::vector<models::FoundFile> &found) const;

  /// The language found in the file's folder path and in its name (the folder's answer wins when it comes from
  /// a platform folder detector), with a blank path or file filled from the file and the path tidied; the
  /// failure result (the marker as language, path and file) when neither holds a language.
  static detector::DetectResult detectFileLanguage(const platform::io::MpFile &file);

  /// The eight automatic upload variables of `file` and its detection result.
  static std::map<std::string, std::string> automaticVariables(const platform::io::MpFile &file,
                                                               const detector::DetectResult &detected);

  /// `value` evaluated through `transformer`; `property` names it in the messages. Passes the transformation
  /// exceptions for unknown variables and operations, cycles and failed auto-detection on, and turns every
  /// other failure into UploadException.
  static std::string process(transforms::Transformer &transformer, std::string_view property, const std::string &value);

  /// Appends ", " (when `builder` is not blank), the key in MAGENTA, ": " and the value; nothing for a blank
  /// value.
  static void append(platform::LineText &builder, std::string_view key, std::string_view value);

private:
  void printParameters(const config::Upload &upload, const platform::io::MpFile &baseFolder,
                       std::int32_t appVersion) const;

  bool quiet_;
  bool force_;
  std::vector<std::string> groups_;
  std::vector<std::string> params_;
};

} // namespace cli::commands::impl::upload
