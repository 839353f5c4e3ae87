#pragma once

#include "cli/models/ProjectFile.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cli::commands::impl {

/// Lists the project's files held by the service, with their ids and ZIP links on the content-delivery network.
class FileListImpl {
public:
  FileListImpl(std::string url, std::string configPath, std::optional<std::string> keyFile,
               std::optional<std::string> writeKey, std::optional<std::string> readKey,
               std::optional<std::string> branch);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();

  /// Prints the listing of `files`, or the note that there are none.
  static void printFiles(const std::vector<models::ProjectFile> &files);

  /// "library:path/name" without its leading ":" and "/" characters.
  static std::string displayPath(const models::ProjectFile &file);

private:
  std::string url_;
  std::string configPath_;
  std::optional<std::string> keyFile_;
  std::optional<std::string> writeKey_;
  std::optional<std::string> readKey_;
  std::optional<std::string> branch_;
};

} // namespace cli::commands::impl
