#pragma once

#include "cli/models/DownloadFile.hpp"
#include "cli/tools/records/OrderedMap.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace cli::commands::impl::download {

/// Variables in the order they were added.
using Variables = tools::records::OrderedMap<std::string>;

/// The 32 download path variables of `file` (path, file, fileWithoutExt, ..., iosLprojFolder,
/// androidFlavoredFolder, in this order), then the -p parameters: a parameter of a variable's name replaces its
/// value in place, any other is appended. `sourceLang` is the project's source language. Never fails.
Variables fileToVariables(const models::DownloadFile &file, std::string_view sourceLang,
                          const std::vector<std::string> &params);

} // namespace cli::commands::impl::download
