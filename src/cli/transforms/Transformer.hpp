#pragma once

#include "cli/config/TransformationRule.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cli::transforms {

/// The value that stands for a failed language detection; a reference that expands to it fails.
inline constexpr std::string_view kAutodetectFailureMarker = ":autodetect-failed";

/// Evaluates `${name}` templates for one direction of work ("upload" or "download") over the variables of one
/// file and the configuration's transformation rules. A reference is "${", a name of the characters a-z, A-Z,
/// 0-9, "_" and "-", and "}"; anything else is plain text.
///
/// Every failure is one of the exceptions of TransformExceptions.hpp. Bounds keep a hostile rule set finite: rule
/// evaluations nest at most kMaxNesting deep (deeper ends as a cyclic reference named after the outermost
/// variable), no value grows beyond kMaxValueLength and the cached values together stay within kMaxCachedBytes
/// (both end as TransformOperationFailedException naming the rule).
class Transformer {
public:
  /// Stores the arguments and evaluates the eager rules (names beginning with ":"; ":upload:..." only for the
  /// direction "upload", ":download:..." only for "download"), so it throws what their evaluation throws.
  Transformer(std::vector<config::TransformationRule> rules, std::map<std::string, std::string> variables,
              std::string direction);

  /// How many evaluations may be in progress at once. Each one takes stack, and a reference chain that no real
  /// configuration comes near is how a cycle of thousands of rules shows before it closes.
  static constexpr std::size_t kMaxNesting = 128;
  /// How many bytes the values of the evaluated rules and the stored targets may take together: thousands of
  /// eager rules or targets of 1 MiB each would otherwise fill the memory as well.
  static constexpr std::size_t kMaxCachedBytes = std::size_t{16} << 20;

  /// `text` with every reference replaced by its value, inserted literally. Throws
  /// TransformAutodetectFailureException when a value is the failure marker, and
  /// TransformOperationFailedException when the inserted values would make the result longer than
  /// kMaxValueLength and longer than `text`.
  std::string process(std::string_view text);

  /// The value of one variable: a supplied variable, else a value evaluated earlier, else the first rule of
  /// that name (evaluated and cached now). Throws TransformUnknownVariableException when there is none and
  /// TransformCyclicReferenceException when its evaluation refers back to a variable in progress
  /// or nests deeper than kMaxNesting.
  std::string get(const std::string &name);

  /// The direction given at construction.
  const std::string &direction() const noexcept { return direction_; }
  /// The values of the rules evaluated so far and the targets stored by their operations.
  const std::unordered_map<std::string, std::string> &cache() const noexcept { return cache_; }

private:
  enum class MarkerCheck { Check, Copy };

  // The chain holds every evaluation in progress, outermost first. References in an operation parameter start
  // a chain of their own from `segmentStart` on; the entries before it are the evaluations that the parameter
  // is nested in.
  std::string get(const std::string &name, const std::optional<std::string> &root, std::vector<std::string> &chain,
                  std::size_t segmentStart);
  // `subject` says what the expansion makes ("The value of `a`"), for the failure when it grows too long.
  std::string expand(std::string_view text, const std::optional<std::string> &root, std::vector<std::string> &chain,
                     std::size_t segmentStart, MarkerCheck markerCheck, const std::string &subject);
  std::string applyOperation(const std::string &value, const std::string &operationText,
                             std::vector<std::string> &chain, const std::string &owner);
  // Keeps `value` under `name`; `operationName` and `text` name what made it in the failure past kMaxCachedBytes.
  void store(const std::string &name, std::string value, const std::string &operationName, const std::string &text);

  std::vector<config::TransformationRule> rules_;
  std::map<std::string, std::string> variables_;
  std::string direction_;
  std::unordered_map<std::string, std::string> cache_;
  std::size_t cachedBytes_ = 0;
};

} // namespace cli::transforms
