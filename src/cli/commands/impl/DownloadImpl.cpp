#include "cli/commands/impl/DownloadImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/commands/impl/download/LanguageSets.hpp"
#include "cli/commands/impl/download/OverwriteReport.hpp"
#include "cli/conditions/ConditionsManager.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/ControlCharacters.hpp"
#include "cli/platform/KeyedHash.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/ThreadStart.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/Utf8.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/platform/io/DescriptorBudget.hpp"
#include "cli/platform/io/SafeFileWriter.hpp"
#include "cli/platform/io/TmpFileReader.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/MetadataGenerator.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Responses.hpp"
#include "cli/tools/Strings.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace cli::commands::impl {
namespace {

using exceptions::DownloadException;
using models::DownloadFile;
using models::DownloadResponse;
using platform::io::MpFile;
using platform::unicode::isBlank;
using validations::DownloadValidator;

constexpr char kConnectionFailed[] = "The connection to the Parlento servers has failed.";
constexpr char kMalformedBundle[] = "Downloaded data cannot be read. The file is malformed.";
constexpr char kMalformedHead[] = "The configuration file from downloaded data cannot be read. The file is malformed.";
// The header of a conversion request that names the service file converted.
constexpr std::string_view kConversionFileHeader = "X-Parlento-Conv-File";
// Files queued ahead of the one to be put in place next: enough to keep every writer busy. Those started hold
// descriptors within their share of the run's budget.
constexpr std::size_t kMostFilesAhead = 64;
// Beyond this many bytes written ahead, only the next file in order is started, so large files do not pile up
// on the disk.
constexpr std::uint64_t kMostBytesAhead = std::uint64_t{256} << 20;

bool contains(const std::vector<std::string> &items, const std::string &item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// The description is JSON like any other reply of the service and held to the same limit, however little of
// the reply its compressed form takes.
constexpr auto kMaxHeadSize = static_cast<std::uint64_t>(platform::http::ReplyLimit::Document);

// Reads a reply bundle: every record is checked now, and inflated only when it is written; the description is
// kept as the check inflated it.
platform::helpers::BundleRecords loadBundle(platform::ByteView bytes) {
  try {
    return platform::io::TmpFileReader::index(bytes, {}, kMaxHeadSize);
  } catch (const platform::ThreadStartException &) {
    throw; // a local failure, not one of the data
  } catch (const std::exception &) {
    throw DownloadException(kMalformedBundle, std::current_exception());
  }
}

// A reply bundle's framing is checked while it arrives (FrameCheck), so that a reply that cannot be a bundle
// (gigabytes of zero bytes, say) is ended at its first frame instead of being received whole. Such a reply is as
// malformed as one that the full check refuses, and reads the same; no connection failed.
platform::http::BodyCheck checkingFrames(platform::io::TmpFileReader::FrameCheck &frames) {
  return [&frames](platform::ByteView piece) { return frames.accept(piece); };
}

void requireFraming(const platform::http::BytesResponse &reply, const platform::io::TmpFileReader::FrameCheck &frames) {
  if (reply.refused) {
    throw DownloadException(kMalformedBundle, frames.failure());
  }
}

DownloadResponse decodeHead(platform::helpers::BundleRecords &records) {
  try {
    if (!records.head) {
      throw std::runtime_error("the bundle has no record 0");
    }
    if (records.head->tooLarge) {
      throw std::runtime_error("record 0 is larger than a JSON reply may be");
    }
    const std::string text = platform::decodeUtf8UpToNul(records.head->content);
    records.head.reset();
    return tools::records::decode<DownloadResponse>(tools::JSON(text), tools::preparedJson());
  } catch (const std::exception &) {
    throw DownloadException(kMalformedHead, std::current_exception());
  }
}

// Runs `step`, which queues writes on `writers`, and puts them in place: a failure of a file queued before the
// step's own failure comes first.
template <typename Step> void writingInOrder(download::WriterPool &writers, Step &&step) {
  try {
    step();
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    writers.finish();
    std::rethrow_exception(failure);
  }
  writers.finish();
}

} // namespace

// The state of one run, handed from step to step.
struct DownloadImpl::Run {
  config::Config config;
  std::string branch;
  MpFile baseFolder;
  download::TargetGuard guard;
  DownloadResponse response;
  // The reply as received; the records point into it.
  platform::Bytes reply;
  platform::helpers::BundleRecords records;
  DownloadValidator::Collector collector;
  // Writes the files while the run goes on with the next ones. Lines printed for a file must follow the
  // writes before it, so with the per-file lines on, each file is written at once.
  std::optional<download::WriterPool> writers;
};

// Queues a file of `size` bytes. A reply can name one large record from many entries, so the limit that holds
// for the reply's content holds for everything written from it, files reused by several entries and metadata
// included.
void DownloadImpl::submit(Run &run, const std::string &target, std::uint64_t size,
                          platform::io::SafeFileWriter::Producer produce) {
  try {
    run.writers->submit(target, size, std::move(produce));
  } catch (const download::WriterPool::OverBudget &) {
    throw DownloadException(kMalformedBundle);
  }
}

DownloadImpl::DownloadImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey,
                           std::string readKey, std::vector<std::string> groups, std::vector<std::string> params,
                           std::string tag, std::string branch, bool quiet, bool simulate, bool failOnGroups,
                           std::uint64_t mostBytesWritten)
    : url_(std::move(url)), configFile_(std::move(configPath)), keysFile_(tools::givenOrNone(std::move(keyFile))),
      writeKey_(tools::givenOrNone(std::move(writeKey))), readKey_(tools::givenOrNone(std::move(readKey))),
      groups_(std::move(groups)), params_(std::move(params)), tag_(std::move(tag)),
      branch_(tools::givenOrNone(std::move(branch))), quiet_(quiet), simulate_(simulate), failOnGroups_(failOnGroups),
      mostBytesWritten_(mostBytesWritten) {}

void DownloadImpl::process() {
  try {
    run();
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

download::Variables DownloadImpl::fileToVariables(const DownloadFile &file, std::string_view sourceLang) const {
  return download::fileToVariables(file, sourceLang, params_);
}

void DownloadImpl::run() {
  config::Config config =
      config::Config::load(tools::joinPath(GLOBAL_WORKING_DIR, configFile_), keysFile_, writeKey_, readKey_,
                           config::ConfigRequirements{.writeKey = false, .readKey = true, .configFile = true},
                           config::Config::parameterMap(params_));
  std::string branch = tools::selectBranch(config.branch, branch_);
  tools::requireSendableInHeader(tag_, "tag name");
  // Conversion types and parameters travel as headers of requests made only after the download has begun; a
  // parameter's name is part of its header's name.
  if (config.conversion) {
    for (const config::ConversionOutput &action : config.conversion->actions) {
      tools::requireSendableInHeader(action.type, "conversion type");
      tools::requireSendableInHeader(action.arrayType.value_or(""), "conversion array type");
      tools::requireSendableInHeader(action.pluralType.value_or(""), "conversion plural type");
      for (const auto &[name, value] : action.params) {
        tools::requireSendableInHeader(name, "conversion parameter name");
        tools::requireSendableInHeader(value, "value of the conversion parameter `" + name + "`");
        tools::requireHeaderNameCharacters(name, "conversion parameter name");
      }
    }
  }

  MpFile baseFolder(tools::joinPath(GLOBAL_WORKING_DIR, config.download.folder));
  if (!isBlank(baseFolder.path()) && !baseFolder.exists()) {
    throw DownloadException(platform::LineText("The base folder for download `") + baseFolder.path() +
                            "` doesn't exist.");
  }

  if (!groups_.empty()) {
    std::vector<std::string> known;
    for (const config::DownloadOutput &rule : config.download.files) {
      known.push_back(rule.group);
    }
    if (config.conversion) {
      for (const config::ConversionOutput &action : config.conversion->actions) {
        known.push_back(action.group);
      }
    }
    if (std::none_of(groups_.begin(), groups_.end(),
                     [&](const std::string &group) { return contains(known, group); })) {
      const platform::LineText message = platform::LineText("None of the groups (") + tools::joined(groups_, ", ") +
                                         ") is defined in your configuration file.";
      if (failOnGroups_) {
        // The upload's failure (and exit code) on purpose: both commands report missing groups alike.
        throw exceptions::UploadException(message);
      }
      if (!quiet_) {
        lineError(message, {"mt"});
      }
    }
  }

  // Every file is kept inside the working directory, or inside the download folder the user chose.
  std::vector<std::string> roots{isBlank(GLOBAL_WORKING_DIR) ? std::string(".") : GLOBAL_WORKING_DIR};
  if (!isBlank(baseFolder.path())) {
    roots.push_back(baseFolder.path());
  }
  const platform::io::DescriptorBudget::Split descriptors =
      platform::io::DescriptorBudget::split(platform::io::DescriptorBudget::available());
  Run state{std::move(config),
            std::move(branch),
            baseFolder,
            download::TargetGuard(std::move(roots), descriptors.heldFolders),
            DownloadResponse{},
            {},
            {},
            DownloadValidator::Collector(baseFolder),
            std::nullopt};
  state.writers.emplace(
      state.guard, quiet_ && !simulate_ ? download::WriterPool::defaultThreads() : 0,
      download::WriterPool::Limits{kMostFilesAhead, kMostBytesAhead, mostBytesWritten_, descriptors.window});

  state.reply = fetch(state);
  state.records = loadBundle(state.reply);
  state.response = decodeHead(state.records);
  requireSendableConversionIds(state);

  writeMetadataFiles(state);

  std::set<std::string> reportedExcluded;
  writingInOrder(*state.writers, [&] { placeAll(state, reportedExcluded); });
  state.reply = {};
  state.records = {};

  convert(state);
  for (download::WriterPool::Placed &placed : state.writers->takePlaced()) {
    state.collector.placedAt(std::move(placed.target), std::move(placed.place));
  }
  download::printOverwriteReport(state.collector);
  if (!quiet_) {
    line("---", {"mt", "mb"});
  }
  line("Done.", {"mt"});
}

void DownloadImpl::placeAll(Run &state, std::set<std::string> &reportedExcluded) const {
  const config::Download &section = state.config.download;
  for (const DownloadFile &file : state.response.files) {
    if (!quiet_) {
      download::printFile("File", file);
    }
    if (download::skipExcludedLang(section.excludedLangs, file, reportedExcluded, true, quiet_)) {
      continue;
    }
    if (!section.includeSourceLang) {
      const std::string code = download::languageCode(file);
      if (code == state.response.baseLang) {
        if (!quiet_) {
          lineInfo(platform::LineText("Skipping the source language `") + code +
                   "`. It's not included by option "
                   "`download.includeSourceLang`.");
        }
        continue;
      }
    }
    for (const DownloadFile &copy :
         download::processAliasesAndExpansions(section.langAliases, section.langExpansions, file)) {
      place(state, copy, state.records, section.files);
    }
  }
}

platform::Bytes DownloadImpl::fetch(const Run &run) const {
  try {
    if (!quiet_) {
      line(isBlank(tag_) ? platform::LineText("Downloading data...")
                         : platform::LineText("Downloading data for `") + tag_ + "`...",
           {"mt", "mb"});
    }
    platform::http::Headers headers;
    if (!isBlank(tag_)) {
      headers.emplace_back("X-Parlento-Tag", tag_);
    }
    if (!isBlank(run.branch)) {
      headers.emplace_back("X-Parlento-Branch", run.branch);
    }
    platform::io::TmpFileReader::FrameCheck frames;
    platform::http::BytesResponse reply = platform::http::Http().getFile(
        url_ + "/v2/download", run.config.readKey, headers, platform::http::ReplyLimit::Bundle, checkingFrames(frames));
    tools::processHttpResponseByteArray(reply);
    if (!quiet_) {
      line("Data downloaded.", {"mt", "mb"});
    }
    requireFraming(reply, frames);
    if (!reply.body) {
      throw std::runtime_error("the reply has no body");
    }
    return std::move(*reply.body);
  } catch (const exceptions::HttpException &) {
    throw;
  } catch (const exceptions::ConnectionException &) {
    throw;
  } catch (const platform::http::RefusedHeaderException &) {
    throw;
  } catch (const DownloadException &) {
    throw;
  } catch (const std::exception &) {
    throw DownloadException(kConnectionFailed, std::current_exception());
  }
}

void DownloadImpl::writeMetadataFiles(Run &run) const {
  const config::Download &section = run.config.download;
  const auto target = [&](const std::string &name) {
    MpFile file = run.baseFolder.child(name);
    run.guard.check(file.path());
    return file;
  };
  const auto write = [&](const MpFile &file, std::string text) {
    const std::uint64_t size = text.size();
    submit(run, file.path(), size,
           [text = std::move(text)](const platform::io::SafeFileWriter::Append &append) { append(text); });
    run.writers->finish();
  };
  bool warned = false;
  // The service's plural rules are code that the modules embed; a rule that is no plain expression is left
  // out, and the user is told once.
  const auto warnAboutPluralRules = [&] {
    if (warned || quiet_) {
      return;
    }
    warned = true;
    for (const std::string &code : tools::MetadataGenerator::refusedPluralRules(run.response.files)) {
      lineWarn(platform::LineText("The plural rule of language `") + code +
               "` is not a plain plural expression; the metadata module uses undefined in its place.");
    }
  };

  if (!isBlank(section.metadataFileJson)) {
    const models::MetadataFile document =
        tools::MetadataGenerator::generateMetadataFile(url_, run.response, section.langAliases, section.langExpansions);
    const MpFile file = target(section.metadataFileJson);
    if (!quiet_) {
      lineSuccess(platform::LineText("Exporting JSON metadata file to ") + file.path() + "...");
    }
    if (!simulate_) {
      write(file, tools::records::toJson(document, tools::prettyJson()));
    }
  }
  if (!isBlank(section.metadataFileJs)) {
    const MpFile file = target(section.metadataFileJs);
    if (!quiet_) {
      lineSuccess(platform::LineText("Exporting JS metadata file to ") + file.path() + "...");
    }
    warnAboutPluralRules();
    if (!simulate_) {
      write(file, tools::MetadataGenerator::generateJsTsBodyV1(url_, run.response, false, section.langAliases,
                                                               section.langExpansions));
    }
  }
  if (!isBlank(section.metadataFileTs)) {
    const MpFile file = target(section.metadataFileTs);
    if (!quiet_) {
      lineSuccess(platform::LineText("Exporting TS metadata file to ") + file.path() + "...");
    }
    warnAboutPluralRules();
    if (!simulate_) {
      write(file, tools::MetadataGenerator::typeScriptHeader(section.metadataVersion) +
                      tools::MetadataGenerator::generateJsTsBodyV1(url_, run.response, true, section.langAliases,
                                                                   section.langExpansions));
    }
  }
}

void DownloadImpl::place(Run &run, const DownloadFile &file, const platform::helpers::BundleRecords &records,
                         const std::vector<config::DownloadOutput> &rules) const {
  const download::Variables ordered = fileToVariables(file, run.response.baseLang);
  const std::map<std::string, std::string> variables(ordered.begin(), ordered.end());
  // Every target of the file is judged before the first one is written, when its turn comes: after the files
  // before it are in place.
  run.writers->check(DownloadValidator::validateUniqueDestinations(run.config.transformations, rules, groups_,
                                                                   variables, run.baseFolder, file, run.collector));
  processDownloadSet(run, records, file.appendId, variables, rules);
}

void DownloadImpl::processDownloadSet(Run &run, const platform::helpers::BundleRecords &records, std::int32_t appendId,
                                      const std::map<std::string, std::string> &variables,
                                      const std::vector<config::DownloadOutput> &rules) const {
  DownloadValidator::RuleVisitor visitor;
  visitor.onSkipped = [&](transforms::Transformer &transformer, const config::DownloadOutput &rule) {
    if (!quiet_) {
      lineInfo(platform::LineText("Skipping file ") + transformer.process(rule.output) + "; conditions not valid...");
    }
  };
  visitor.onTarget = [&](const MpFile &target) {
    if (!quiet_) {
      lineSuccess(platform::LineText("Writing file ") + target.path() + "...");
    }
    if (simulate_) {
      return;
    }
    run.writers->check({target.path()});
    auto record = records.data.find(appendId);
    if (record == records.data.end()) {
      throw std::runtime_error("The requested file " + std::to_string(appendId) + " doesn't exist.");
    }
    submit(run, target.path(), record->second.size,
           [compressed = record->second.compressed,
            maxSize = records.maxRecordSize](const platform::io::SafeFileWriter::Append &append) {
             platform::io::TmpFileReader::inflateTo(compressed, maxSize, [&](platform::ByteView piece) {
               append(std::string_view(reinterpret_cast<const char *>(piece.data()), piece.size()));
             });
           });
  };
  DownloadValidator::walkOutputRules(run.config.transformations, rules, groups_, variables, run.baseFolder, visitor);
}

std::vector<DownloadImpl::ConversionSets> DownloadImpl::conversionSets(const Run &run, SkipLines lines) const {
  const config::Conversion &conversion = *run.config.conversion;
  const bool quiet = quiet_ || lines == SkipLines::Silent;
  // The files each action takes; equal actions share one entry.
  std::vector<std::pair<const config::ConversionOutput *, std::vector<const DownloadFile *>>> taken;
  const auto entryOf = [&](const config::ConversionOutput &action) -> std::vector<const DownloadFile *> & {
    auto found = std::find_if(taken.begin(), taken.end(), [&](const auto &entry) { return *entry.first == action; });
    if (found == taken.end()) {
      taken.emplace_back(&action, std::vector<const DownloadFile *>{});
      return taken.back().second;
    }
    return found->second;
  };
  std::set<std::string> reported;
  for (const DownloadFile &file : run.response.files) {
    if (download::skipExcludedLang(conversion.excludedLangs, file, reported, false, quiet)) {
      continue;
    }
    const download::Variables variables = fileToVariables(file, run.response.baseLang);
    const std::map<std::string, std::string> values(variables.begin(), variables.end());
    const std::string *languageCode = variables.find("languageCode");
    const bool anyLanguage = languageCode != nullptr && *languageCode == "xx";
    bool stopped = false;
    for (const config::ConversionOutput &action : conversion.actions) {
      if (!isBlank(action.group) && !contains(groups_, action.group)) {
        continue;
      }
      if (stopped) {
        continue;
      }
      transforms::Transformer transformer(run.config.transformations, values, "download");
      if (!conditions::ConditionsManager::evalute(transformer, action.conditions) && !anyLanguage) {
        stopped = false;
        continue;
      }
      stopped = action.stop;
      if (!isBlank(action.output)) {
        entryOf(action).push_back(&file);
      }
    }
  }

  std::vector<ConversionSets> planned;
  for (const auto &[action, files] : taken) {
    std::vector<ConversionSet> sets;
    platform::KeyedMap<std::string, std::size_t> setOf;
    for (const DownloadFile *file : files) {
      auto [position, added] = setOf.emplace(file->parlentoFile, sets.size());
      if (added) {
        sets.emplace_back();
      }
      sets[position->second].push_back(file);
    }
    planned.emplace_back(action, std::move(sets));
  }
  return planned;
}

// The id of a set's service file travels in a header of its conversion request, made after the download's files
// are written: an id that no header may carry ends the run now, before any file is written. A selection that
// fails ends the run in its own turn, as it always has; no request is made then.
void DownloadImpl::requireSendableConversionIds(const Run &run) const {
  if (!run.config.conversion) {
    return;
  }
  std::vector<ConversionSets> planned;
  try {
    planned = conversionSets(run, SkipLines::Silent);
  } catch (const std::exception &) {
    return;
  }
  for (const auto &entry : planned) {
    for (const ConversionSet &set : entry.second) {
      platform::http::requireSendableHeader(kConversionFileHeader, set.front()->parlentoFile);
    }
  }
}

void DownloadImpl::convert(Run &run) const {
  if (!run.config.conversion) {
    return;
  }
  if (!quiet_) {
    line("-----", {"mt", "mb"});
    line("Performing file format conversions...", {"mt", "mb"});
  }

  int setNumber = 1;
  for (const auto &entry : conversionSets(run, SkipLines::Print)) {
    // Named, not a structured binding: the write below captures it in a lambda.
    const config::ConversionOutput *const action = entry.first;
    const std::vector<ConversionSet> &sets = entry.second;
    const std::vector<config::DownloadOutput> rule{config::DownloadOutput{
        action->group, action->conditions, action->stop, action->output, action->changeExtension}};
    for (const auto &set : sets) {
      if (!quiet_) {
        lineInfo(platform::LineText("Performing conversion of set ") + std::to_string(setNumber) + "...", {"mt"});
      }
      ++setNumber;
      const DownloadFile &first = *set.front();
      std::vector<std::string> languages;
      for (const DownloadFile *file : set) {
        languages.push_back(std::to_string(file->langParlentoId));
      }
      platform::http::Headers headers{{"X-Parlento-Conv-Type", action->type},
                                      {"X-Parlento-Conv-Lang", tools::joined(languages, ",")},
                                      {std::string(kConversionFileHeader), first.parlentoFile}};
      if (!isBlank(tag_)) {
        headers.emplace_back("X-Parlento-Tag", tag_);
      }
      if (action->arrayType) {
        headers.emplace_back("X-Parlento-Conv-Array", *action->arrayType);
      }
      if (action->pluralType) {
        headers.emplace_back("X-Parlento-Conv-Plural", *action->pluralType);
      }
      if (action->forcePluralType.value_or(false)) {
        headers.emplace_back("X-Parlento-Conv-Force-Plural", "true");
      }
      if (action->forceArrayType.value_or(false)) {
        headers.emplace_back("X-Parlento-Conv-Force-Array", "true");
      }
      const std::pair<const char *, const std::optional<bool> *> filters[] = {
          {"X-Parlento-Conv-Filter-Strings", &action->filterStrings},
          {"X-Parlento-Conv-Filter-Arrays", &action->filterArrays},
          {"X-Parlento-Conv-Filter-Plurals", &action->filterPlurals}};
      for (const auto &[name, value] : filters) {
        if (*value) {
          headers.emplace_back(name, **value ? "true" : "false");
        }
      }
      for (const auto &[key, value] : action->params) {
        headers.emplace_back("X-Parlento-Conv-Param-" + key, value);
      }
      if (!isBlank(run.branch)) {
        headers.emplace_back("X-Parlento-Branch", run.branch);
      }
      const std::string body = tools::records::toJson(*action, tools::defaultJson());
      platform::io::TmpFileReader::FrameCheck frames;
      platform::http::BytesResponse reply = platform::http::Http().downloadFile(
          url_ + "/v2/conversions/download", run.config.readKey, platform::asBytes(body), headers,
          platform::http::ReplyLimit::Bundle, checkingFrames(frames));
      tools::processHttpResponseByteArray(reply);
      requireFraming(reply, frames);

      platform::helpers::BundleRecords records =
          loadBundle(reply.body ? platform::ByteView(*reply.body) : platform::ByteView());
      const DownloadResponse converted = decodeHead(records);
      // The reply's bytes hold the records until their files are written.
      writingInOrder(*run.writers, [&] {
        for (const DownloadFile &entry : converted.files) {
          DownloadFile file = first;
          file.appendId = entry.appendId;
          file.types = entry.types;
          file.language = entry.language;
          file.region = entry.region;
          file.script = entry.script;
          file.langName = entry.langName;
          file.langNameEn = entry.langNameEn;
          file.langRtl = entry.langRtl;
          file.langParlentoId = entry.langParlentoId;
          file.langPluralJs = entry.langPluralJs;
          if (!quiet_) {
            download::printFile("Converted file", file);
          }
          for (const DownloadFile &copy :
               download::processAliasesAndExpansions(action->langAliases, action->langExpansions, file)) {
            place(run, copy, records, rule);
          }
        }
      });
    }
  }
}

} // namespace cli::commands::impl
