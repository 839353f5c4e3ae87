#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli::conditions {

/// One test of the condition language ("equals", "startsWith", ...).
class ExpressionInterface {
public:
  explicit ExpressionInterface(std::string exName) : exName_(std::move(exName)) {}
  virtual ~ExpressionInterface() = default;
  ExpressionInterface(const ExpressionInterface &) = delete;
  ExpressionInterface &operator=(const ExpressionInterface &) = delete;

  /// The test's name as listed in the registry ("containsWord").
  const std::string &exName() const noexcept { return exName_; }

  /// The test applied to the evaluated arguments; `expression` is the expression text, used only in the
  /// failure. Throws ConditionOperationFailedException when the number of arguments is wrong.
  virtual bool process(const std::vector<std::string> &params, const std::string &expression,
                       bool ignoreCase) const = 0;

protected:
  /// Throws ConditionOperationFailedException with this test's name, `expression` and `reason`.
  [[noreturn]] void fail(const std::string &expression, std::string_view reason) const;

private:
  std::string exName_;
};

/// The failure text of a test that takes exactly two arguments.
inline constexpr std::string_view kTwoParameters = "The expression expects 2 parameters.";

} // namespace cli::conditions
