#pragma once

#include <string>

namespace cli::commands::impl {

/// Lists the project's branches as a tree.
/// Not part of this build yet: process() reports that.
class BranchListImpl {
public:
  BranchListImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey,
                 std::string readKey);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();
};

} // namespace cli::commands::impl
