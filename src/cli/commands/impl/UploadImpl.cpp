/*
 * Implements the `upload` command as one fixed sequence in run. It loads the configuration with
 * both keys and a configuration file required, and picks the branch. It checks the base folder and
 * the groups, collects the files and turns them into a batch. It refuses an empty batch and checks
 * the values that will travel as headers. It asks the service to verify the batch, validates the
 * batch against the project description it returns, and finally builds and posts the bundle.
 * process wraps run so that failures reach ExceptionProcessor, except std::bad_alloc, which is
 * rethrown.
 */
#include "cli/commands/impl/UploadImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/commands/impl/upload/SourceFileCollector.hpp"
#include "cli/commands/impl/upload/UploadBundle.hpp"
#include "cli/commands/impl/upload/UploadFilePreparer.hpp"
#include "cli/commands/impl/upload/UploadTransfer.hpp"
#include "cli/commands/impl/upload/UploadVerifier.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/models/UploadRequest.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/validations/RequestValidator.hpp"

#include <algorithm>
#include <charconv>
#include <new>
#include <utility>

namespace cli::commands::impl {
namespace {

namespace unicode = platform::unicode;
using exceptions::UploadException;

// Maps an empty option to "not given" so that Config::load can fall back to its other sources; a
// value of only spaces is not empty and is passed on as given.
std::optional<std::string> given(const std::string &value) {
  return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

/// A decimal 32-bit integer with an optional sign and digits only.
std::optional<std::int32_t> parseInt32(std::string_view text) {
  // The sign is stripped only for the digit check, so "", "-", "1 2" and "0x1" are all rejected
  // before parsing.
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    digits.remove_prefix(1);
  }
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // std::from_chars accepts a leading '-' but not a '+', so a '+' is dropped here: "+12" parses as
  // 12, while "-5" keeps its sign and parses as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value beyond the 32-bit range, such as "3000000000", makes from_chars report
  // result_out_of_range and yields no value.
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Joins with ", " before every element except the first, found by address, so equal texts are
// still separated: {"web", "ios"} gives "web, ios" and an empty list gives "".
std::string joinGroups(const std::vector<std::string> &groups) {
  std::string text;
  for (const auto &group : groups) {
    if (&group != &groups.front()) {
      text += ", ";
    }
    text += group;
  }
  return text;
}

// Copies the upload section's settings into the request and keeps the files' data in batch order.
// A blank branch becomes absent and a deprecate value of "none" becomes an empty string. An empty
// noSourceChanged list leaves noSourceChangedLangs untouched.
models::UploadRequest buildRequest(const config::Config &config, const std::string &branch, std::int32_t appVersion,
                                   const std::vector<models::OutputFile> &files) {
  const config::Upload &upload = config.upload;
  models::UploadRequest request;
  request.readKey = config.readKey;
  request.writeKey = config.writeKey;
  request.branch = unicode::isBlank(branch) ? std::nullopt : std::optional<std::string>(branch);
  request.deprecateMissing = upload.deprecateMissing;
  request.deprecate = upload.deprecate == "none" ? std::string() : upload.deprecate;
  request.importAsNew = upload.importAsNew;
  request.allowDuplicateKeys = upload.allowDuplicateKeys;
  request.appVersion = appVersion;
  request.filterSource = upload.filterSource;
  request.forceCurrent = upload.forceCurrent;
  request.forceSource = upload.forceSource;
  if (!upload.noSourceChanged.empty()) {
    request.noSourceChangedLangs = upload.noSourceChanged;
  }
  request.files.reserve(files.size());
  for (const models::OutputFile &file : files) {
    request.files.push_back(file.data);
  }
  request.keySeparator = upload.keySeparator;
  request.includeKeys = upload.includeKeys;
  request.excludeKeys = upload.excludeKeys;
  // The keys are sent in their own fields; the copy of the configuration leaves them out, as the key file keeps
  // them out of the configuration text that a project shares.
  config::Config shared = config;
  shared.readKey.clear();
  shared.writeKey.clear();
  // The serialised copy uses the default JSON settings, not the prepared ones used for reading
  // responses.
  request.config = tools::records::toJson(shared, tools::defaultJson());
  return request;
}

} // namespace

// Only stores the options; nothing is read, checked or sent before process().
UploadImpl::UploadImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey,
                       std::string readKey, std::string appVersion, std::vector<std::string> groups,
                       std::vector<std::string> params, std::string project, std::string branch,
                       std::optional<bool> skipLimitCheck, bool quiet, bool simulate, bool force, bool async,
                       bool failOnGroups)
    : url_(std::move(url)), configFile_(std::move(configPath)), keysFile_(std::move(keyFile)),
      writeKey_(std::move(writeKey)), readKey_(std::move(readKey)), appVersion_(std::move(appVersion)),
      groups_(std::move(groups)), params_(std::move(params)), project_(std::move(project)), branch_(std::move(branch)),
      skipLimitCheck_(skipLimitCheck), quiet_(quiet), simulate_(simulate), force_(force), async_(async),
      failOnGroups_(failOnGroups) {}

void UploadImpl::process() {
  try {
    run();
  } catch (const std::bad_alloc &) {
    throw;
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

void UploadImpl::run() {
  // The configuration path, like the upload folder below, is resolved against the global working
  // directory.
  const std::string configPath = tools::joinPath(GLOBAL_WORKING_DIR, configFile_);
  const config::Config config =
      config::Config::load(configPath, given(keysFile_), given(writeKey_), given(readKey_),
                           config::ConfigRequirements{.writeKey = true, .readKey = true, .configFile = true},
                           config::Config::parameterMap(params_));
  // The branch given on the command line is weighed against the configuration's own branch by
  // selectBranch.
  const std::string branch = tools::selectBranch(config.branch, given(branch_));

  const platform::io::MpFile baseFolder(tools::joinPath(GLOBAL_WORKING_DIR, config.upload.folder));
  // A blank folder path skips the existence check; only a named folder that is missing stops the
  // upload here.
  if (!unicode::isBlank(baseFolder.path()) && !baseFolder.exists()) {
    throw UploadException(platform::LineText("The base folder for upload `") + baseFolder.path() + "` doesn't exist.");
  }
  // Runs before collection, so an unknown-groups warning or failure appears before any file is
  // searched for.
  checkGroups(config);

  std::int32_t appVersion = 0;
  // The found files (each with a copy of its input) are dropped once the batch is made from them.
  const std::vector<models::OutputFile> files = [&] {
    const std::vector<models::FoundFile> found = collectFiles(config, baseFolder);
    // Resolved after collection, so a collection failure is reported before an invalid app
    // version; the preparer needs the number for its output.
    appVersion = resolveAppVersion(config);
    return preprocessFilesAndPrintInfo(config, baseFolder, appVersion, found);
  }();
  if (files.empty()) {
    // An empty batch with deprecateMissing would deprecate every phrase of the project.
    if (!quiet_) {
      lineWarn("No files to upload: every file found was skipped.", {"mt", "mb"});
    }
    // Thrown even when quiet, so the command still fails with nothing printed.
    throw exceptions::NothingToUploadException();
  }
  // The languages, types and features travel as headers of the verification, the first request; a type with
  // features names the header of its features.
  for (const models::OutputFile &file : files) {
    tools::requireSendableInHeader(file.data.lang, "language of a file to upload");
    tools::requireSendableInHeader(file.data.type.value_or(""), "type of a file to upload");
    const std::vector<std::string> features = file.data.features.value_or(std::vector<std::string>{});
    for (const std::string &feature : features) {
      tools::requireSendableInHeader(feature, "feature of a file to upload");
    }
    // The type is checked as a header name only when at least one feature is not blank, since only
    // then does the type name a features header.
    if (file.data.type && std::any_of(features.begin(), features.end(),
                                      [](const std::string &feature) { return !unicode::isBlank(feature); })) {
      tools::requireHeaderNameCharacters(*file.data.type, "type of a file to upload with features");
    }
  }
  // The verification runs before the local validation because the validator compares the batch
  // with the project description that the service returns.
  const models::DownloadResponse project = performVerification(config, branch, files);

  if (!quiet_) {
    line("Validating...", {"mt", "mb"});
  }
  const validations::RequestValidator::ValidationResult validation =
      validations::RequestValidator::validate(files, project);
  if (!validation.result) {
    // With force set, a failed validation only prints the error banner, the message and a closing
    // rule of 51 '=' characters, and the upload continues.
    if (!force_) {
      throw exceptions::RequestValidationException(validation.message);
    }
    lineError("===== VALIDATION FAILED, FORCE OPTION ENABLED =====");
    lineWarn(validation.message);
    lineWarn(platform::LineText(std::string(51, '=')));
  }

  // Made only now, so its copy of the entries does not live beside the checks' own copies.
  models::UploadRequest request = buildRequest(config, branch, appVersion, files);
  // The request is moved into the bundle. An unset skipLimitCheck counts as false, so the limit
  // check applies unless it is explicitly skipped.
  const platform::io::TmpFileWriter bundle = upload::UploadBundle::build(
      std::move(request), files,
      skipLimitCheck_.value_or(false) ? upload::LimitCheck::Skip : upload::LimitCheck::Apply);
  performUpload(config, branch, bundle);
  // Not guarded by quiet_ here, unlike the progress lines above.
  line("Done.", {"mt"});
}

// Passes when at least one requested group is the group of some configured input. For example,
// groups {"web", "ios"} with inputs only in "web" pass. Only when none match does it throw
// (failOnGroups_) or print an error (unless quiet).
void UploadImpl::checkGroups(const config::Config &config) const {
  if (groups_.empty()) {
    return;
  }
  const auto &inputs = config.upload.files;
  const bool anyDefined = std::any_of(groups_.begin(), groups_.end(), [&](const std::string &group) {
    return std::any_of(inputs.begin(), inputs.end(),
                       [&](const config::UploadInput &input) { return input.group == group; });
  });
  if (anyDefined) {
    return;
  }
  const platform::LineText message =
      platform::LineText("None of the groups (") + joinGroups(groups_) + ") is defined in your configuration file.";
  if (failOnGroups_) {
    throw UploadException(message);
  }
  if (!quiet_) {
    lineError(message, {"mt"});
  }
}

// A non-blank command-line value always wins, and an unparsable one fails even if the
// configuration's value is valid. A blank one, such as "  ", falls back to upload.appVersion: "7"
// gives 7.
std::int32_t UploadImpl::resolveAppVersion(const config::Config &config) const {
  if (unicode::isBlank(appVersion_)) {
    if (auto version = parseInt32(config.upload.appVersion)) {
      return *version;
    }
    throw UploadException("The field upload.appVersion in the configuration file must be valid non-negative integer "
                          "number.");
  }
  if (auto version = parseInt32(appVersion_)) {
    return *version;
  }
  throw UploadException("The app-version provided on the command line must be valid non-negative integer number.");
}

std::vector<models::FoundFile> UploadImpl::collectFiles(const config::Config &config,
                                                        const platform::io::MpFile &baseFolder) const {
  return upload::SourceFileCollector::collectFiles(config.upload.files, groups_, baseFolder);
}

std::vector<models::OutputFile>
UploadImpl::preprocessFilesAndPrintInfo(const config::Config &config, const platform::io::MpFile &baseFolder,
                                        std::int32_t appVersion, const std::vector<models::FoundFile> &found) const {
  // The preparer is given quiet, force, the groups and the raw parameters, and builds one
  // OutputFile per found file it keeps.
  return upload::UploadFilePreparer(quiet_, force_, groups_, params_)
      .preprocessFilesAndPrintInfo(config, baseFolder, appVersion, found);
}

models::DownloadResponse UploadImpl::performVerification(const config::Config &config, const std::string &branch,
                                                         const std::vector<models::OutputFile> &files) const {
  // Verification uses the read key; the upload below uses the write key.
  return upload::UploadVerifier(url_, project_, quiet_).verify(config.readKey, branch, files);
}

void UploadImpl::performUpload(const config::Config &config, const std::string &branch,
                               const platform::io::TmpFileWriter &bundle) const {
  // With async set the transfer does not wait for the import to finish; simulate is passed on to
  // UploadTransfer, which decides what is actually sent.
  upload::UploadTransfer(url_, simulate_, quiet_, async_ ? upload::ImportWait::Async : upload::ImportWait::Wait)
      .upload(config.writeKey, branch, bundle.bytes());
}

} // namespace cli::commands::impl
