// Loads any bytes as the configuration file: parameter substitution, JSON reading, validation against the
// configuration model, the normalisers and the record decoding. Leading lines of the form "-p name:value" are
// taken off the input and passed as -p parameters, so that substitution meets parameters too. The file is
// written to a temporary folder of its own, which is also the working directory the key file is looked up in
// (so no key file is ever found), and which is removed at exit.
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
#include <vector>

namespace {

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
  constexpr std::string_view kParameterLine = "-p ";
  while (text.starts_with(kParameterLine)) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      break;
    }
    parameters.emplace_back(text.substr(kParameterLine.size(), end - kParameterLine.size()));
    text.remove_prefix(end + 1);
  }

  const std::string path = (workFolder() / "parlento.json").string();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    FUZZ_CHECK(file.good());
  }
  try {
    const cli::config::Config config = cli::config::Config::load(path, std::nullopt, std::nullopt, std::nullopt, {},
                                                                 cli::config::Config::parameterMap(parameters));
    (void)config;
  } catch (const cli::exceptions::ConfigException &error) {
    // Every failure of a load is a configuration failure with a message for the user.
    FUZZ_CHECK(error.message().has_value());
  }
  return 0;
}
