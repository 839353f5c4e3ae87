#pragma once

#include <string>

namespace cli::commands::impl {

/// Prints the JSON Schema of the configuration file, with the allowed values that the service lists for its
/// enumerated keys. Loads no configuration and sends no key.
class SchemaImpl {
public:
  /// `url` is the endpoint chosen by the schema command's own options.
  explicit SchemaImpl(std::string url);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();

private:
  std::string url_;
};

} // namespace cli::commands::impl
