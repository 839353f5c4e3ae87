#pragma once

#include "cli/conditions/ExpressionInterface.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cli::transforms {
class Transformer;
}

namespace cli::conditions {

/// Evaluates the conditions of an upload input, a download output rule or a conversion action: a list of
/// groups, each a list of expression texts such as "equals:${lang},en,de" or "!~startsWith:values,${path}".
/// The registry of tests is built once on first use and never changed.
class ConditionsManager {
public:
  /// A name without its prefix characters and what they asked for.
  struct Prependings {
    std::string name;        ///< the name without its leading "!" and "~" characters
    bool negate = false;     ///< a "!" was among them
    bool ignoreCase = false; ///< a "~" was among them

    bool operator==(const Prependings &) const = default;
  };

  /// The shared registry, which `evalute` and `evaluteExpression` use.
  static const ConditionsManager &instance();

  /// The six tests, in the order in which names are tried.
  const std::vector<std::unique_ptr<ExpressionInterface>> &operations() const noexcept { return operations_; }

  /// True when there are no groups or when at least one group has all its expressions true (an empty group is
  /// true). Every expression is evaluated, in order, whatever the outcome so far. Throws the condition
  /// exceptions and, from the arguments, the transformation exceptions.
  static bool evalute(transforms::Transformer &transformer, const std::vector<std::vector<std::string>> &conditions);
  /// One expression: arguments expanded through `transformer` and decoded, prefixes applied, the named test
  /// run. Throws ConditionUnknownOperationException when no test has the name.
  static bool evaluteExpression(transforms::Transformer &transformer, const std::string &expression);
  /// Strips the leading "!" (negate) and "~" (ignore case) characters of `name`, in any order and number.
  static Prependings processPrependings(std::string_view name);

private:
  ConditionsManager();

  std::vector<std::unique_ptr<ExpressionInterface>> operations_;
  std::vector<std::string> lowerCaseNames_;
};

} // namespace cli::conditions
