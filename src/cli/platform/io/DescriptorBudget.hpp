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

  /// How a run divides its descriptors between the folders it holds open and the files it writes ahead.
  struct Split {
    /// Descriptors the folders held open may take; at least 1.
    std::size_t heldFolders = 1;
    /// Descriptors the files written ahead may hold together, each counted as what it really holds (a staged
    /// file 1 to 3, see StagedFile). The next file in order is written even when this is 0.
    std::size_t window = 0;
  };
  /// Splits `descriptors` (as available() returns them): half to the folders held open, the rest to the files
  /// written ahead, so that the two together never pass them.
  static Split split(std::size_t descriptors) noexcept;
};

} // namespace cli::platform::io
