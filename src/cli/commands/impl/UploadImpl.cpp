#include "cli/commands/impl/UploadImpl.hpp"

#include "cli/commands/impl/NotAvailable.hpp"

namespace cli::commands::impl {

UploadImpl::UploadImpl(std::string, std::string, std::string, std::string, std::string, std::string,
                       std::vector<std::string>, std::vector<std::string>, std::string, std::string,
                       std::optional<bool>, bool, bool, bool, bool, bool) {}

void UploadImpl::process() { reportNotAvailable(); }

} // namespace cli::commands::impl
