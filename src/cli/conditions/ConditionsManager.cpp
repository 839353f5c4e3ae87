/*
 * Keeps one shared registry of six named condition tests and evaluates condition lists against it:
 * groups are combined with OR, and the expressions inside a group with AND. Each expression is
 * split at its first colon into a name and comma-separated arguments, and each argument is
 * expanded through the transformer and then passed through the placeholder replacement. Leading
 * "!" and "~" on the lowercased name choose negation and case-insensitive matching before the name
 * is looked up.
 */
#include "cli/conditions/ConditionsManager.hpp"

#include "cli/conditions/ConditionExceptions.hpp"
#include "cli/conditions/operations/ContainsOperation.hpp"
#include "cli/conditions/operations/ContainsWordOperation.hpp"
#include "cli/conditions/operations/EmptyOperation.hpp"
#include "cli/conditions/operations/EndsWithOperation.hpp"
#include "cli/conditions/operations/EqualsOperation.hpp"
#include "cli/conditions/operations/StartsWithOperation.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/Placeholders.hpp"
#include "cli/transforms/Transformer.hpp"

namespace cli::conditions {

namespace unicode = platform::unicode;

// A function-local static, built on the first call and shared by every later one.
const ConditionsManager &ConditionsManager::instance() {
  static const ConditionsManager manager;
  return manager;
}

ConditionsManager::ConditionsManager() {
  using namespace operations;
  operations_.push_back(std::make_unique<EqualsOperation>("equals"));
  operations_.push_back(std::make_unique<ContainsOperation>("contains"));
  operations_.push_back(std::make_unique<ContainsWordOperation>("containsWord"));
  operations_.push_back(std::make_unique<EndsWithOperation>("endsWith"));
  operations_.push_back(std::make_unique<EmptyOperation>("empty"));
  operations_.push_back(std::make_unique<StartsWithOperation>("startsWith"));
  // Names are lowercased once, in registry order, so index i here always matches operations_[i] in
  // lookups.
  for (const auto &operation : operations_) {
    lowerCaseNames_.push_back(unicode::toLowerCase(operation->exName()));
  }
}

bool ConditionsManager::evalute(transforms::Transformer &transformer,
                                const std::vector<std::vector<std::string>> &conditions) {
  // Only the list as a whole is short-cut; an empty group inside a list still evaluates to true.
  if (conditions.empty()) {
    return true;
  }
  bool result = false;
  for (const std::vector<std::string> &group : conditions) {
    bool groupValue = true;
    for (const std::string &expression : group) {
      // No short cut: every expression runs, so that its failures and side effects always show.
      const bool value = evaluteExpression(transformer, expression);
      groupValue = groupValue && value;
    }
    // For example, groups [[true,false],[true]] give false and then true, so the result is true.
    result = result || groupValue;
  }
  return result;
}

bool ConditionsManager::evaluteExpression(transforms::Transformer &transformer, const std::string &expression) {
  const std::size_t colon = expression.find(':');
  // Without a colon the whole text is the name and params stays empty. The name is lowercased
  // before its prefixes are removed, so "!~STARTSWITH" finds startsWith.
  const std::string name = unicode::toLowerCase(unicode::trim(std::string_view(expression).substr(0, colon)));
  std::vector<std::string> params;
  if (colon != std::string::npos) {
    // Split before expanding, so that a "," brought in by a variable stays inside its argument.
    for (const std::string &piece : unicode::split(std::string_view(expression).substr(colon + 1), ",")) {
      params.push_back(cli::tools::replacePlaceholders(transformer.process(piece)));
    }
  }
  const Prependings prependings = processPrependings(name);
  const ConditionsManager &registry = instance();
  for (std::size_t index = 0; index < registry.operations_.size(); ++index) {
    if (registry.lowerCaseNames_[index] == prependings.name) {
      const bool value = registry.operations_[index]->process(params, expression, prependings.ignoreCase);
      return prependings.negate ? !value : value;
    }
  }
  // The reported name is the lowercased text before the colon, with its prefixes still attached.
  throw ConditionUnknownOperationException(name);
}

ConditionsManager::Prependings ConditionsManager::processPrependings(std::string_view name) {
  Prependings result;
  // Prefixes may come in any order and number; a repeated "!" sets the flag again rather than
  // toggling it, so "!!equals" still negates.
  while (!name.empty() && (name.front() == '!' || name.front() == '~')) {
    (name.front() == '!' ? result.negate : result.ignoreCase) = true;
    name.remove_prefix(1);
  }
  result.name = std::string(name);
  return result;
}

} // namespace cli::conditions
