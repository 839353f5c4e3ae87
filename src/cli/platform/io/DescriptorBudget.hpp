#pragma once

#include <cstddef>

namespace cli::platform::io {

/// The file descriptors a run may hold open for its own caches and queues, taken from the process's limit.
class DescriptorBudget {
public:
  /// Raises the soft limit of open files to the hard one, as far as the system allows; a refusal keeps the
  /// limit as it was. Runs once, at start.
  static void raiseLimit() noexcept;

  /// The descriptors left for folders held open and files written ahead: the soft limit less those open now
  /// and a reserve for the transport, the standard streams and reading the reply. At least 1.
  static std::size_t available() noexcept;
};

} // namespace cli::platform::io
