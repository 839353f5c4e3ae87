#pragma once

#include "cli/config/DownloadOutput.hpp"
#include "cli/config/TransformationRule.hpp"
#include "cli/models/DownloadFile.hpp"
#include "cli/platform/KeyedHash.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/io/MpFile.hpp"
#include "cli/tools/records/OrderedMap.hpp"
#include "cli/transforms/Transformer.hpp"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cli::validations {

/// The walk of a download's output rules, shared by the writer and by the record of targets, and the record
/// itself, from which the overwritten-files report is printed.
class DownloadValidator {
public:
  /// Every target of one download run with the descriptions of the files sent to it, in first-recording order.
  class Collector {
  public:
    using Destination = std::pair<std::string, std::vector<platform::LineText>>;

    explicit Collector(platform::io::MpFile baseFolder) : baseFolder_(std::move(baseFolder)) {}

    const platform::io::MpFile &baseFolder() const noexcept { return baseFolder_; }
    /// Appends `description` to the list of the file `target` names, creating the list on first use. Targets
    /// are the same file when they were written at the same place (see placedAt); until then, when their folders
    /// are the same as the system finds them now ("res", "./res", "res//" and a link to it alike) and so are
    /// their names. The list shows the first spelling.
    void record(const std::string &target, platform::LineText description);
    /// Tells where the file `target` names was written: `place` says the folder the write used and the name in
    /// it, the same text for every spelling of one file. It holds whenever the write did, so it decides over
    /// what the folders looked like when recorded.
    void placedAt(std::string target, std::string place);
    /// The targets in the order they were first recorded.
    std::vector<Destination> destinations() const;

  private:
    struct Recorded {
      std::string target;
      // The folder as the system found it when recorded, and the name.
      std::string found;
      platform::LineText description;
    };
    platform::io::MpFile baseFolder_;
    std::vector<Recorded> recorded_;
    platform::KeyedMap<std::string, std::string> places_;
    // Each folder spelling seen, with the folder as the system finds it.
    platform::KeyedMap<std::string, std::string> folders_;
  };

  /// What a walk does with a rule whose conditions failed and with a target.
  struct RuleVisitor {
    /// Called with the rule's own transformer; may be empty.
    std::function<void(transforms::Transformer &, const config::DownloadOutput &)> onSkipped;
    /// Called with the target file (the base folder's child for the processed output).
    std::function<void(const platform::io::MpFile &)> onTarget;
  };

  /// Walks `rules` for one file: the rules of a blank group or of one of `groups`, in order; each with a fresh
  /// "download" transformer over `transformations` and the file's `variables`; a rule whose conditions fail is skipped
  /// and does not stop the walk; one whose conditions hold stops it when its `stop` is set, and gives a target unless
  /// its output is blank (its extension changed when `changeExtension` is set). Throws the transformation and condition
  /// exceptions.
  static void walkOutputRules(const std::vector<config::TransformationRule> &transformations,
                              const std::vector<config::DownloadOutput> &rules, const std::vector<std::string> &groups,
                              const std::map<std::string, std::string> &variables,
                              const platform::io::MpFile &baseFolder, const RuleVisitor &visitor);

  /// Records in `collector`, for each target of `file` under `baseFolder`, the file's description with its
  /// language; prints and writes nothing. Returns the target paths in walk order. Throws as walkOutputRules.
  static std::vector<std::string> validateUniqueDestinations(
      const std::vector<config::TransformationRule> &transformations, const std::vector<config::DownloadOutput> &rules,
      const std::vector<std::string> &groups, const std::map<std::string, std::string> &variables,
      const platform::io::MpFile &baseFolder, const models::DownloadFile &file, Collector &collector);
};

} // namespace cli::validations
