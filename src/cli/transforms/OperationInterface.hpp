#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli::transforms {

/// One operation of the transformation language ("append", "detectLang", ...): a step that turns the running
/// value of a rule into a new value.
class OperationInterface {
public:
  explicit OperationInterface(std::string opName) : opName_(std::move(opName)) {}
  virtual ~OperationInterface() = default;
  OperationInterface(const OperationInterface &) = delete;
  OperationInterface &operator=(const OperationInterface &) = delete;

  /// The operation's name as listed in the registry ("substringAfterLast").
  const std::string &opName() const noexcept { return opName_; }

  /// The operation applied to `value` with the evaluated parameters (empty when the operation text has no
  /// ":"). `operationText` is the operation text without its target, used only in the failure. Throws
  /// TransformOperationFailedException when the parameters or the value are not acceptable.
  virtual std::string process(const std::string &value, const std::vector<std::string> &params,
                              const std::string &operationText) const = 0;

protected:
  /// Throws TransformOperationFailedException with this operation's name, `operationText` and `reason`.
  [[noreturn]] void fail(const std::string &operationText, std::string_view reason) const;

private:
  std::string opName_;
};

/// The longest value (in bytes) that a rule, an operation or an expansion may produce. Rules can double a value
/// at every step ("${a}${a}"), so without a bound a short configuration exhausts the memory.
inline constexpr std::size_t kMaxValueLength = std::size_t{1} << 20;

/// The failure texts that several operations share.
namespace reasons {
inline constexpr std::string_view kOne = "The operation expects one parameter that cannot be empty.";
inline constexpr std::string_view kNone = "The parameter must not be provided for this operation.";
inline constexpr std::string_view kOneOrNone = "The operation expects one or no parameters.";
inline constexpr std::string_view kBool = "The parameter must be `true` or `false`.";
inline constexpr std::string_view kTwo = "The operation expects 2 parameters.";
inline constexpr std::string_view kFirstEmpty = "The first parameter must not be empty.";
inline constexpr std::string_view kExactlyOne = "The operation expects one parameter.";
inline constexpr std::string_view kOneChar = "The operation expects 1 parameter.";
inline constexpr std::string_view kSingle = "The parameter must be single character.";
inline constexpr std::string_view kAtLeastOne = "The operation expects at least one parameter.";
inline constexpr std::string_view kTooLong = "The result would be longer than 1 MiB.";
inline constexpr std::string_view kNoSourceSet = "The input text is not containing Android's src/ as a path element.";
} // namespace reasons

} // namespace cli::transforms
