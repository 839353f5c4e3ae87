#pragma once

#include <exception>

namespace cli {

/// The one place where a caught failure becomes console lines and an exit code.
class ExceptionProcessor {
public:
  /// The status with which the process ends; the last recorded failure wins.
  static inline int exitCode = 0;

  /// Prints the failure's lines (preceded, with --allow-exceptions, by its description and causes on standard
  /// error) and records its exit code. Never throws.
  static void processException(const std::exception_ptr &error) noexcept;

  /// Writes the failure and its chain of causes, one line each with the readable name of its type
  /// ("cli::tools::json::JsonException"), to standard error: the trace that --allow-exceptions asks for.
  /// processException prints it for the failure that ends the run, so elsewhere it is only for a failure that is
  /// replaced without being kept as a cause. The caller checks that flag. Never throws.
  static void printTrace(const std::exception_ptr &error) noexcept;
};

} // namespace cli
