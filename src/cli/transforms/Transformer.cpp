#include "cli/transforms/Transformer.hpp"

#include "cli/platform/Regex.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/Placeholders.hpp"
#include "cli/transforms/OperationInterface.hpp"
#include "cli/transforms/OperationsManager.hpp"
#include "cli/transforms/TransformExceptions.hpp"

#include <algorithm>

namespace cli::transforms {

namespace {

const platform::Regex &variableRegex() {
  // The name class cannot hold "}", so the repeat never backtracks and a scan is linear in the text.
  static const platform::Regex regex("\\$\\{([a-zA-Z0-9_-]+)\\}");
  return regex;
}

// Keeps the chain in step with the evaluations in progress, also when one of them fails.
class ChainEntry {
public:
  ChainEntry(std::vector<std::string> &chain, const std::string &name) : chain_(chain) { chain_.push_back(name); }
  ~ChainEntry() { chain_.pop_back(); }
  ChainEntry(const ChainEntry &) = delete;
  ChainEntry &operator=(const ChainEntry &) = delete;

private:
  std::vector<std::string> &chain_;
};

const std::string kExpandedText = "The expanded text";

std::string valueOf(const std::string &rule) { return "The value of `" + rule + "`"; }

// The failure of a value that would pass kMaxValueLength; `text` is the template or operation text that made it.
[[noreturn]] void failTooLong(std::string operationName, std::string_view text, const std::string &subject) {
  throw TransformOperationFailedException(std::move(operationName), std::string(text),
                                          subject + " would be longer than 1 MiB.");
}

} // namespace

Transformer::Transformer(std::vector<config::TransformationRule> rules, std::map<std::string, std::string> variables,
                         std::string direction)
    : rules_(std::move(rules)), variables_(std::move(variables)), direction_(std::move(direction)) {
  // Copy the names first: a rule list is never changed, but evaluation must not depend on that.
  std::vector<std::string> eager;
  for (const config::TransformationRule &rule : rules_) {
    if (!rule.name.starts_with(":")) {
      continue;
    }
    if (rule.name.starts_with(":upload:") && direction_ != "upload") {
      continue;
    }
    if (rule.name.starts_with(":download:") && direction_ != "download") {
      continue;
    }
    eager.push_back(rule.name);
  }
  for (const std::string &name : eager) {
    (void)get(name);
  }
}

std::string Transformer::process(std::string_view text) {
  std::vector<std::string> chain;
  return expand(text, std::nullopt, chain, 0, MarkerCheck::Check, kExpandedText);
}

std::string Transformer::get(const std::string &name) {
  std::vector<std::string> chain;
  return get(name, std::nullopt, chain, 0);
}

std::string Transformer::expand(std::string_view text, const std::optional<std::string> &root,
                                std::vector<std::string> &chain, std::size_t segmentStart, MarkerCheck markerCheck,
                                const std::string &subject) {
  // A text longer than the bound may stay as long as it is; only what the references bring in is limited.
  const std::size_t limit = std::max(kMaxValueLength, text.size());
  std::string result;
  std::size_t copied = 0;
  for (const platform::RegexMatch &match : variableRegex().findAll(text)) {
    const std::string name = *match.group(1);
    const std::string value = get(name, root, chain, segmentStart);
    if (markerCheck == MarkerCheck::Check && value == kAutodetectFailureMarker) {
      throw TransformAutodetectFailureException(name);
    }
    if (result.size() + (match.position - copied) + value.size() > limit) {
      failTooLong({}, text, subject);
    }
    result.append(text.substr(copied, match.position - copied));
    result.append(value);
    copied = match.position + match.length;
  }
  result.append(text.substr(copied));
  return result;
}

std::string Transformer::get(const std::string &name, const std::optional<std::string> &root,
                             std::vector<std::string> &chain, std::size_t segmentStart) {
  const auto segment = chain.begin() + static_cast<std::ptrdiff_t>(segmentStart);
  if (std::find(segment, chain.end(), name) != chain.end()) {
    throw TransformCyclicReferenceException(root.value_or(name));
  }
  const ChainEntry entry(chain, name);

  if (const auto variable = variables_.find(name); variable != variables_.end()) {
    return variable->second;
  }
  if (const auto cached = cache_.find(name); cached != cache_.end()) {
    return cached->second;
  }
  const auto rule = std::find_if(rules_.begin(), rules_.end(), [&name](const config::TransformationRule &candidate) {
    return candidate.name == name;
  });
  if (rule == rules_.end()) {
    throw TransformUnknownVariableException(name);
  }
  // A parameter that needs a rule whose evaluation it is nested in would start that same evaluation again,
  // without end; report it as the cycle it is, named after the outermost variable.
  if (std::find(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(segmentStart), name) !=
      chain.begin() + static_cast<std::ptrdiff_t>(segmentStart)) {
    throw TransformCyclicReferenceException(chain.front());
  }
  // Far deeper than any real set of rules nests; a cycle of thousands of rules would otherwise exhaust the stack
  // before it closes.
  if (chain.size() > kMaxNesting) {
    throw TransformCyclicReferenceException(chain.front());
  }
  const std::string rootName = root.value_or(name);
  std::string value = expand(rule->source, rootName, chain, segmentStart, MarkerCheck::Copy, valueOf(name));
  for (const std::string &operationText : rule->operations) {
    value = applyOperation(value, operationText, chain, name);
  }
  store(name, value, {}, rule->operations.empty() ? rule->source : rule->operations.back());
  return value;
}

std::string Transformer::applyOperation(const std::string &value, const std::string &operationText,
                                        std::vector<std::string> &chain, const std::string &owner) {
  namespace unicode = platform::unicode;
  std::string text = operationText;
  std::optional<std::string> target;
  if (const std::size_t first = operationText.find('>'); first != std::string::npos) {
    target = std::string(unicode::trim(std::string_view(operationText).substr(first + 1)));
    text = operationText.substr(0, operationText.rfind('>'));
  }

  const std::size_t colon = text.find(':');
  const std::string name = unicode::toLowerCase(unicode::trim(std::string_view(text).substr(0, colon)));
  std::vector<std::string> params;
  if (colon != std::string::npos) {
    for (const std::string &piece : unicode::split(std::string_view(text).substr(colon + 1), ",")) {
      // Each reference of a parameter is a fresh expansion (no root, a chain of its own), but it still sees the
      // evaluations it is nested in.
      params.push_back(cli::tools::replacePlaceholders(
          expand(piece, std::nullopt, chain, chain.size(), MarkerCheck::Check, "A parameter of `" + owner + "`")));
    }
  }

  const OperationInterface *operation = OperationsManager::instance().find(name);
  if (operation == nullptr) {
    throw TransformUnknownOperationException(name);
  }
  std::string result = operation->process(value, params, text);
  if (result.size() > kMaxValueLength && result.size() > value.size()) {
    failTooLong(operation->opName(), text, valueOf(owner));
  }
  if (target) {
    store(*target, std::move(result), operation->opName(), text);
    return value;
  }
  return result;
}

void Transformer::store(const std::string &name, std::string value, const std::string &operationName,
                        const std::string &text) {
  const auto kept = cache_.find(name);
  const std::size_t bytes = cachedBytes_ - (kept == cache_.end() ? 0 : kept->second.size()) + value.size();
  if (bytes > kMaxCachedBytes) {
    throw TransformOperationFailedException(
        operationName, text, "The values of the rules would take more than 16 MiB together with `" + name + "`.");
  }
  cachedBytes_ = bytes;
  cache_.insert_or_assign(name, std::move(value));
}

} // namespace cli::transforms
