/*
 * Walks a download's output rules for one project file and records the resulting targets, so that
 * files sent to the same place can be grouped. walkOutputRules chooses the rules, processes their
 * conditions and output and hands each target to a visitor. validateUniqueDestinations uses it
 * with a visitor that records each target in a Collector, together with the file's description.
 * The Collector keeps records in order. It settles which spellings name the same file: first by
 * the place given through placedAt, otherwise by the folder the file system resolves.
 * destinations() then groups the descriptions under the first spelling of each file.
 */
#include "cli/validations/DownloadValidator.hpp"

#include "cli/conditions/ConditionsManager.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/validations/ChangeExtension.hpp"
#include "cli/validations/PrintTools.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

namespace cli::validations {

void DownloadValidator::Collector::record(const std::string &target, platform::LineText description) {
  // Splits the target at its last slash. With no slash the folder is empty, and the name below is
  // target.substr(npos + 1), which wraps to substr(0), the whole target ("strings.xml" gives
  // folder "" and name "strings.xml").
  const std::string::size_type slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash);
  // Resolved folders are cached by their exact spelling, so each spelling reaches the file system
  // only once per collector.
  auto known = folders_.find(folder);
  if (known == folders_.end()) {
    // Links and "." resolved where the folder exists, the part still to be made folded as text.
    const std::filesystem::path given(folder.empty() ? "." : folder);
    // The error_code overload keeps a failed lookup from throwing; on failure the spelling is only
    // normalised lexically, so such folders still match when their text does.
    std::error_code error;
    const std::filesystem::path found = std::filesystem::weakly_canonical(given, error);
    known = folders_.emplace(folder, (error ? given.lexically_normal() : found).string()).first;
  }
  // The comparison key is the resolved folder plus "/" plus the name; the target itself is kept as
  // spelled, for display and for the lookup in places_.
  recorded_.push_back(Recorded{target, known->second + '/' + target.substr(slash + 1), std::move(description)});
}

void DownloadValidator::Collector::placedAt(std::string target, std::string place) {
  places_.insert_or_assign(std::move(target), std::move(place));
}

std::vector<DownloadValidator::Collector::Destination> DownloadValidator::Collector::destinations() const {
  // A written target is known by where the write put it, one only recorded by where its folder was found; the
  // two kinds of key never meet, so each has an index of its own, of views into what is kept here.
  std::vector<Destination> destinations;
  // The keys are string_views into places_ and recorded_. They stay valid because this const
  // method changes neither container while the indexes are in use.
  platform::KeyedMap<std::string_view, std::size_t> written;
  platform::KeyedMap<std::string_view, std::size_t> found;
  written.reserve(places_.size());
  for (const Recorded &record : recorded_) {
    const auto place = places_.find(record.target);
    // emplace leaves an existing entry untouched and returns it. A later spelling of the same file
    // therefore gets the index of the first one's destination, and its description is appended
    // there.
    auto [position, added] = place != places_.end() ? written.emplace(place->second, destinations.size())
                                                    : found.emplace(record.found, destinations.size());
    if (added) {
      // A destination is named by the first recorded spelling, and new destinations are appended,
      // which gives first-recording order.
      destinations.emplace_back(record.target, std::vector<platform::LineText>{});
    }
    destinations[position->second].second.push_back(record.description);
  }
  return destinations;
}

void DownloadValidator::walkOutputRules(const std::vector<config::TransformationRule> &transformations,
                                        const std::vector<config::DownloadOutput> &rules,
                                        const std::vector<std::string> &groups,
                                        const std::map<std::string, std::string> &variables,
                                        const platform::io::MpFile &baseFolder, const RuleVisitor &visitor) {
  // Set by a rule whose conditions hold and whose stop is on. Every later rule is then passed
  // over, whether its group matches or not.
  bool stopped = false;
  for (const config::DownloadOutput &rule : rules) {
    if (!platform::unicode::isBlank(rule.group) &&
        std::find(groups.begin(), groups.end(), rule.group) == groups.end()) {
      continue;
    }
    if (stopped) {
      continue;
    }
    // Each rule gets its own transformer. That same transformer evaluates the conditions,
    // processes the output and is handed to onSkipped.
    transforms::Transformer transformer(transformations, variables, "download");
    if (!conditions::ConditionsManager::evalute(transformer, rule.conditions)) {
      stopped = false;
      if (visitor.onSkipped) {
        visitor.onSkipped(transformer, rule);
      }
      continue;
    }
    // The stop flag takes effect before the blank-output check. A rule with stop and no output
    // still ends the walk without giving a target (rules A: holds, stop, "x.json"; B: anything →
    // only x.json).
    stopped = rule.stop;
    if (platform::unicode::isBlank(rule.output)) {
      continue;
    }
    std::string target = transformer.process(rule.output);
    // The extension is changed on the processed text, after variables have been substituted.
    if (rule.changeExtension) {
      target = changeExtension(target, *rule.changeExtension);
    }
    // onTarget is called without a check, unlike onSkipped, so a visitor must set it.
    visitor.onTarget(baseFolder.child(target));
  }
}

std::vector<std::string> DownloadValidator::validateUniqueDestinations(
    const std::vector<config::TransformationRule> &transformations, const std::vector<config::DownloadOutput> &rules,
    const std::vector<std::string> &groups, const std::map<std::string, std::string> &variables,
    const platform::io::MpFile &baseFolder, const models::DownloadFile &file, Collector &collector) {
  std::vector<std::string> targets;
  walkOutputRules(transformations, rules, groups, variables, baseFolder,
                  RuleVisitor{nullptr, [&](const platform::io::MpFile &target) {
                                collector.record(target.path(), PrintTools::getFileConfig(file, WithLang::Yes));
                                targets.push_back(target.path());
                              }});
  return targets;
}

} // namespace cli::validations
