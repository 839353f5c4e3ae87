#include "cli/config/Config.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/config/KeyFile.hpp"
#include "cli/config/ParameterSubstitution.hpp"
#include "cli/config/serializers/TransformationsSerializer.hpp"
#include "cli/config/validation/ValidationException.hpp"
#include "cli/config/validation/ValidationModel.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/io/MpFile.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Paths.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace cli::config {

using exceptions::ConfigException;
using platform::LineText;
using platform::io::MpFile;
using tools::records::OrderedMap;
namespace unicode = platform::unicode;

namespace {

constexpr std::string_view kDefaultKeyFile = "parlento.keys.json";
constexpr std::string_view kNotAvailable = "- not available -";
// No real configuration or key file comes near this; a link to an endless device or a huge file must not
// take all memory before the load fails.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{16} << 20;

// The lines with their common indentation removed: a blank first or last line is dropped, the smallest
// indentation of the non-blank lines is cut from every line (a shorter blank line becomes empty). What is left of
// a line enters as outside text: a line holds no line break, and its tabs were escaped when it was put together.
LineText trimIndent(const std::vector<LineText> &lines) {
  std::vector<std::u32string> decoded;
  for (const LineText &line : lines) {
    decoded.push_back(unicode::decode(line.str()));
  }
  auto isBlank = [](const std::u32string &line) {
    return std::all_of(line.begin(), line.end(), [](char32_t c) { return unicode::isWhitespace(c); });
  };
  std::size_t first = 0;
  std::size_t last = decoded.size();
  if (last > 0 && isBlank(decoded.front())) {
    first = 1;
  }
  if (last > first && isBlank(decoded.back())) {
    --last;
  }
  std::size_t indent = std::u32string::npos;
  for (std::size_t index = first; index < last; ++index) {
    const std::u32string &line = decoded[index];
    if (!isBlank(line)) {
      const auto text = std::find_if(line.begin(), line.end(), [](char32_t c) { return !unicode::isWhitespace(c); });
      indent = std::min(indent, static_cast<std::size_t>(text - line.begin()));
    }
  }
  if (indent == std::u32string::npos) {
    indent = 0;
  }
  LineText result;
  for (std::size_t index = first; index < last; ++index) {
    if (index > first) {
      result += "\n";
    }
    const std::u32string &line = decoded[index];
    result += unicode::encode(std::u32string_view(line).substr(std::min(indent, line.size())));
  }
  return result;
}

// The reason's own lines stay as they are: only its first line takes the template's indentation.
LineText failureMessage(const LineText &headline, const LineText &reason, std::size_t indent) {
  const std::string pad(indent, ' ');
  std::vector<LineText> lines{LineText(), LineText(pad) + headline, LineText(std::string(28, ' ')),
                              LineText(pad) + "REASON: "};
  const std::vector<std::string> reasonLines = unicode::split(reason.str(), "\n");
  lines.push_back(LineText(pad) + reasonLines.front());
  for (auto line = reasonLines.begin() + 1; line != reasonLines.end(); ++line) {
    lines.push_back(LineText(*line));
  }
  lines.push_back(LineText(pad));
  return trimIndent(lines);
}

LineText reasonOf(const std::exception_ptr &error) {
  return exceptions::messageOf(error).value_or(LineText(kNotAvailable));
}

LineText configFileFailure(const std::string &configPath, const std::exception_ptr &error) {
  return failureMessage(LineText("Configuration file `") + configPath +
                            "` cannot be read. It doesn't exist or is not valid.",
                        reasonOf(error), 20);
}

LineText keyFileFailure(const std::string &keyFile, const std::exception_ptr &error) {
  return failureMessage(LineText("Key file `") + keyFile + "` cannot be read. It doesn't exist or is not valid.",
                        reasonOf(error), 28);
}

// The file's text without everything before its first character in U+0020..U+007F: a byte-order mark, control
// characters and any other non-ASCII lead-in. Fails for a file larger than kMaxFileBytes.
std::string readTextWithoutBom(const MpFile &file) {
  const std::string text = file.readText(kMaxFileBytes);
  const auto start = std::find_if(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte <= 0x7F;
  });
  return std::string(start, text.end());
}

// Whether `file` is there: false only when nothing is (at its path, or a part of the path is no folder). Any other
// failure to look (a folder on the way that may not be searched, an input/output error) says nothing of whether it
// is there, and taking it for missing would go on without a file the user has: it throws MpIOException with the
// system's reason, which the caller puts in the box of the file it concerns.
bool isThere(const MpFile &file) {
  const int error = file.lookupError();
  if (error == ENOENT || error == ENOTDIR) {
    return false;
  }
  if (error != 0) {
    throw platform::io::MpIOException(platform::LineText("Cannot open file ") + file.path() + ": " +
                                      std::strerror(error) + ".");
  }
  return true;
}

// Validates a parsed file against its model; a failure is thrown as ValidationException with the kind marker
// of a wrong root removed.
void validate(const validation::VObject &model, const tools::json::JsonElement &tree) {
  std::optional<std::string> message = model.validate("", tree, true);
  if (!message) {
    return;
  }
  std::string_view text = *message;
  constexpr std::string_view kTypeMarker = "[TYPE]";
  if (text.starts_with(kTypeMarker)) {
    text.remove_prefix(kTypeMarker.size());
  }
  // The message quotes the file's own keys and values and has no line break of its own, so the whole of it is
  // taken as outside text.
  throw validation::ValidationException(LineText(unicode::trim(text)));
}

Config loadConfigFile(const MpFile &file, const OrderedMap<std::string> &params) {
  std::string text = readTextWithoutBom(file);
  for (const auto &[name, value] : params) {
    if (Config::reservedUploadVariables().contains(name) || Config::reservedDownloadVariables().contains(name)) {
      throw ConfigException(LineText("Variable '") + name +
                            "' supplied with the command-line parameter -p is reserved and cannot be used.");
    }
  }
  text = substituteParameters(text, params);
  const tools::json::JsonElement tree = tools::JSON(text);
  validate(*validation::ValidationModel::instance().configValidation(), tree);
  return tools::records::decode<Config>(tree, tools::preparedJson());
}

bool isPresent(const std::optional<std::string> &value) { return value && !unicode::isBlank(*value); }

} // namespace

const tools::records::RecordDescription<Config> &Config::description() {
  static const auto description =
      tools::records::RecordDescription<Config>("Config", "com.parlento.cli.config.Config")
          .field("writeKey", &Config::writeKey)
          .field("readKey", &Config::readKey)
          .field("branch", &Config::branch)
          .field("community", &Config::community)
          .field("transformations", &Config::transformations,
                 tools::records::normalisedBy(&serializers::TransformationsSerializer::transformDeserialize))
          .field("upload", &Config::upload)
          .field("download", &Config::download)
          .field("conversion", &Config::conversion);
  return description;
}

Config Config::load(const std::string &configPath, const std::optional<std::string> &keyFile,
                    const std::optional<std::string> &writeKey, const std::optional<std::string> &readKey,
                    ConfigRequirements requirements, const OrderedMap<std::string> &params) {
  try {
    Config config;
    const MpFile file(configPath);
    const bool fileExists = isThere(file);
    if (!fileExists && requirements.configFile) {
      throw ConfigException(LineText("The config file '") + configPath + "' doesn't exist.");
    }
    if (fileExists) {
      config = loadConfigFile(file, params);
      for (const auto &[name, value] : params) {
        const bool taken = std::any_of(config.transformations.begin(), config.transformations.end(),
                                       [&name = name](const TransformationRule &rule) { return rule.name == name; });
        if (taken) {
          throw ConfigException(LineText("Variable '") + name +
                                "' supplied with the command-line parameter -p is used as name in `transformations` "
                                "and cannot be used.");
        }
      }
    }

    // The key file is resolved against the working directory like every other project file, so that `-d`
    // never picks up the keys of the directory the program happens to be started in. A key file named with
    // `-k` is read even without a configuration file: the user asked for it explicitly.
    const bool keyFileGiven = isPresent(keyFile);
    const std::string keyFileName = keyFileGiven ? *keyFile : std::string(kDefaultKeyFile);
    const MpFile keys(tools::joinPath(GLOBAL_WORKING_DIR, keyFileName));
    if (keyFileGiven || fileExists) {
      try {
        if (keyFileGiven || isThere(keys)) {
          const tools::json::JsonElement tree = tools::JSON(readTextWithoutBom(keys));
          validate(*validation::ValidationModel::instance().keyValidation(), tree);
          const KeyFile keyValues = tools::records::decode<KeyFile>(tree, tools::preparedJson());
          config.writeKey = keyValues.writeKey;
          config.readKey = keyValues.readKey;
        }
      } catch (const std::bad_alloc &) {
        throw;
      } catch (const std::exception &) {
        throw ConfigException(keyFileFailure(keyFileName, std::current_exception()), std::current_exception());
      }
    }

    if (isPresent(writeKey)) {
      config.writeKey = *writeKey;
    }
    if (isPresent(readKey)) {
      config.readKey = *readKey;
    }
    if (requirements.readKey && unicode::isBlank(config.readKey)) {
      throw ConfigException(LineText("Please provide readKey in your configuration file `") + configPath +
                            "`, in key file or on the command line.");
    }
    if (requirements.writeKey && unicode::isBlank(config.writeKey)) {
      throw ConfigException(LineText("Please provide writeKey in your configuration file `") + configPath +
                            "`, in key file or on the command line.");
    }
    // The keys that a run needs go into every one of its requests; one that no header can carry is refused
    // before the first, whichever source it came from.
    if (requirements.readKey) {
      tools::requireSendableInHeader(config.readKey, "read key");
    }
    if (requirements.writeKey) {
      tools::requireSendableInHeader(config.writeKey, "write key");
    }
    return config;
  } catch (const ConfigException &) {
    throw;
  } catch (const tools::UnsendableValueException &) {
    throw;
  } catch (const std::bad_alloc &) {
    throw;
  } catch (const std::exception &) {
    throw ConfigException(configFileFailure(configPath, std::current_exception()), std::current_exception());
  }
}

OrderedMap<std::string> Config::parameterMap(const std::vector<std::string> &texts) {
  OrderedMap<std::string> params;
  for (const std::string &text : texts) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
      params.set(text, "");
    } else {
      params.set(text.substr(0, colon), text.substr(colon + 1));
    }
  }
  return params;
}

const std::set<std::string> &Config::reservedUploadVariables() {
  static const std::set<std::string> names{"file",
                                           "path",
                                           "fullPath",
                                           "autodetectSuccess",
                                           "autodetectPath",
                                           "autodetectFile",
                                           "autodetectFileWithFallback",
                                           "autodetectLang"};
  return names;
}

const std::set<std::string> &Config::reservedDownloadVariables() {
  static const std::set<std::string> names{"path",
                                           "file",
                                           "fileWithoutExt",
                                           "fileExt",
                                           "fullPath",
                                           "fullPathWithoutExt",
                                           "groups",
                                           "module",
                                           "library",
                                           "buildType",
                                           "types",
                                           "productFlavors",
                                           "languageCode",
                                           "regionCode",
                                           "scriptCode",
                                           "langName",
                                           "langNameEn",
                                           "langRtl",
                                           "langParlentoId",
                                           "sourceLang",
                                           "lang",
                                           "language",
                                           "langIosStrings",
                                           "langAndroidResNoScript",
                                           "langAndroidRes",
                                           "langAndroidBcp",
                                           "langLrsUnderscore",
                                           "langLsrUnderscore",
                                           "langLrsDash",
                                           "langLsrDash",
                                           "iosLprojFolder",
                                           "androidFlavoredFolder"};
  return names;
}

} // namespace cli::config
