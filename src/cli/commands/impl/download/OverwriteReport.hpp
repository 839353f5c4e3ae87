#pragma once

#include "cli/validations/DownloadValidator.hpp"

namespace cli::commands::impl::download {

/// Prints the warning about targets that received more than one file: a banner, one block per such target
/// (its path relative to the base folder and the description of each file) and a closing line. Prints nothing
/// when every target received one file.
void printOverwriteReport(const validations::DownloadValidator::Collector &collector);

} // namespace cli::commands::impl::download
