#include "cli/commands/impl/DownloadImpl.hpp"

#include "cli/commands/impl/NotAvailable.hpp"

namespace cli::commands::impl {

DownloadImpl::DownloadImpl(std::string, std::string, std::string, std::string, std::string, std::vector<std::string>,
                           std::vector<std::string>, std::string, std::string, bool, bool, bool) {}

void DownloadImpl::process() { reportNotAvailable(); }

} // namespace cli::commands::impl
