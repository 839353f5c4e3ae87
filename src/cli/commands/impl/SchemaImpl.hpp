#pragma once

#include <string>

namespace cli::commands::impl {

/// Prints the JSON Schema of the configuration file.
/// Not part of this build yet: process() reports that.
class SchemaImpl {
public:
  SchemaImpl(std::string url);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();
};

} // namespace cli::commands::impl
