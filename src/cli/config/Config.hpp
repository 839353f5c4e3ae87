#pragma once

#include "cli/config/Community.hpp"
#include "cli/config/Conversion.hpp"
#include "cli/config/Download.hpp"
#include "cli/config/TransformationRule.hpp"
#include "cli/config/Upload.hpp"
#include "cli/tools/records/OrderedMap.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cli::config {

/// Which parts a caller of Config::load cannot do without.
struct ConfigRequirements {
  /// A blank write key after all sources fails the load.
  bool writeKey = false;
  /// A blank read key after all sources fails the load (tested before the write key).
  bool readKey = false;
  /// A missing configuration file fails the load; otherwise the default configuration is used.
  bool configFile = false;
};

/// The whole configuration file `parlento.json`, with the keys after precedence once loaded.
struct Config {
  std::string writeKey;
  std::string readKey;
  std::string branch;
  /// Without a `community` object sharing is off; an object in the file (even an empty one) turns it on.
  Community community = [] {
    Community disabled;
    disabled.enabled = false;
    return disabled;
  }();
  std::vector<TransformationRule> transformations;
  Upload upload;
  Download download;
  /// No value: the download performs no format conversions.
  std::optional<Conversion> conversion;

  friend bool operator==(const Config &, const Config &) = default;
  /// The field table from which the JSON codec, the text form and the hash follow.
  static const tools::records::RecordDescription<Config> &description();

  /// Loads the configuration: reads `configPath` (used as given; callers join it to the working directory),
  /// substitutes the `-p` parameters, validates, decodes, then takes the keys from the key file (`keyFile`
  /// when given and not blank, else "parlento.keys.json" when it exists; both looked up in the working
  /// directory GLOBAL_WORKING_DIR) and from the command line (`writeKey`, `readKey` when not blank), in rising
  /// precedence. Either file larger than 16 MiB fails the load. Every failure is a exceptions::ConfigException whose
  /// message names the file; only failures of the process itself (out of memory) pass unchanged.
  static Config load(const std::string &configPath, const std::optional<std::string> &keyFile,
                     const std::optional<std::string> &writeKey, const std::optional<std::string> &readKey,
                     ConfigRequirements requirements, const tools::records::OrderedMap<std::string> &params);

  /// The `-p` texts as the parameter map of load: each text split at its first ":" into name and value (no ":":
  /// the whole text and the empty value); nothing trimmed; a later name replaces an earlier one's value.
  static tools::records::OrderedMap<std::string> parameterMap(const std::vector<std::string> &texts);

  /// The names of the upload's automatic variables, which a `-p` parameter may not take.
  static const std::set<std::string> &reservedUploadVariables();
  /// The names of the download's path variables, which a `-p` parameter may not take.
  static const std::set<std::string> &reservedDownloadVariables();
};

} // namespace cli::config
