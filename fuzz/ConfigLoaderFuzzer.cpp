// Loads any bytes as the configuration file: parameter substitution, JSON reading, validation against the
// configuration model, the normalisers and the record decoding. Leading lines of the form "-p name:value" are
// taken off the input and passed as -p parameters, so that substitution meets parameters too. A leading line
// "-keys" makes the rest the key file instead (next to a configuration file of "{}"), and a leading line
// "-oversized" pads the file with blanks to one byte beyond the reading limit, which the load must then refuse
// for its size and for nothing else. The files are written to a temporary folder of its own, which is also the
// working directory the key file is looked up in, and which is removed at exit.
#include "FuzzCheck.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/config/Config.hpp"
#include "cli/exceptions/Exceptions.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// The reading limit of the configuration and the key file.
constexpr std::size_t kReadingLimit = std::size_t{16} << 20;

std::filesystem::path &workFolder() {
  static std::filesystem::path folder;
  return folder;
}

void removeWorkFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(workFolder(), ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "parlento-fuzz-config-XXXXXX").string();
  FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
  workFolder() = pattern;
  std::atexit(removeWorkFolder);
  cli::GLOBAL_WORKING_DIR = pattern;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char *>(data), size);
  std::vector<std::string> parameters;
  bool keyFile = false;
  bool oversized = false;
  const auto takeLine = [&](std::string_view line) {
    if (text.starts_with(line) && text.substr(line.size()).starts_with('\n')) {
      text.remove_prefix(line.size() + 1);
      return true;
    }
    return false;
  };
  constexpr std::string_view kParameterLine = "-p ";
  while (true) {
    if (takeLine("-keys")) {
      keyFile = true;
    } else if (takeLine("-oversized")) {
      oversized = true;
    } else if (text.starts_with(kParameterLine) && text.find('\n') != std::string_view::npos) {
      const std::size_t end = text.find('\n');
      parameters.emplace_back(text.substr(kParameterLine.size(), end - kParameterLine.size()));
      text.remove_prefix(end + 1);
    } else {
      break;
    }
  }

  const std::string configPath = (workFolder() / "parlento.json").string();
  const std::string keyPath = (workFolder() / "parlento.keys.json").string();
  const std::string &subjectPath = keyFile ? keyPath : configPath;
  const auto write = [](const std::string &path, std::string_view content, std::size_t padding) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    const std::string blanks(padding, ' ');
    file.write(blanks.data(), static_cast<std::streamsize>(blanks.size()));
    FUZZ_CHECK(file.good());
  };
  const std::size_t padding = oversized && text.size() <= kReadingLimit ? kReadingLimit + 1 - text.size() : 0;
  oversized = oversized || text.size() > kReadingLimit;
  std::error_code ignored;
  std::filesystem::remove(keyPath, ignored);
  if (keyFile) {
    write(configPath, "{}", 0);
  }
  write(subjectPath, text, padding);

  const std::string tooLarge = "\nFile " + subjectPath + " is larger than 16 MiB.";
  try {
    const cli::config::Config config = cli::config::Config::load(configPath, std::nullopt, std::nullopt, std::nullopt,
                                                                 {}, cli::config::Config::parameterMap(parameters));
    (void)config;
    FUZZ_CHECK(!oversized);
  } catch (const cli::exceptions::ConfigException &error) {
    // Every failure of a load is a configuration failure with a message for the user; a file beyond the limit
    // fails for its size, whatever it holds.
    FUZZ_CHECK(error.message().has_value());
    FUZZ_CHECK(error.message()->str().ends_with(tooLarge) == oversized);
  }
  return 0;
}
